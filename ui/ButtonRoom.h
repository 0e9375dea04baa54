#pragma once

namespace cafe {

// Push buttons keep room beside their caption: the platform's style may make a button with a long caption no wider
// than the text ("Terminate Client", "Progressiver Stundensatz..."). Wraps the application's style; call once the
// application exists, before the first window.
void giveButtonsRoom();

} // namespace cafe
