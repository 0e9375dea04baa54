#pragma once

class QDialog;

namespace cafe {

// Ends a dialog as QDialog::done does, but hides it without closing its window, which would destroy that: keys typed
// right behind the one that ended it still come to it and go on from there (the counter's KeysAfterClose).
void endKeepingWindow(QDialog& dialog, int result);

} // namespace cafe
