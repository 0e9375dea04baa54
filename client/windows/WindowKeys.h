#pragma once

class QWidget;

namespace cafe::client {

// Return and Enter press the push button that has the focus, as they do in a dialog; a plain window's buttons
// take only the space bar.
void returnPressesFocusedButton(QWidget* window);

// Esc closes the window, as its title bar's close button does.
void escapeCloses(QWidget* window);

} // namespace cafe::client
