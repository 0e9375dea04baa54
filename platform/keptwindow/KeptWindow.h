#pragma once

#include <utility>

class QDialog;

namespace cafe {

// Ends a dialog as QDialog::done does, but hides it without closing its window, which would destroy that: keys typed
// right behind the one that ended it still come to it and go on from there (the counter's KeysAfterClose).
void endKeepingWindow(QDialog& dialog, int result);

// One of Qt's dialogs that ends by endKeepingWindow where `keep`, for a keeper to delete later.
template <class Dialog>
class KeptDialog final : public Dialog {
public:
    template <class... Args>
    explicit KeptDialog(bool keep, Args&&... args) : Dialog(std::forward<Args>(args)...), m_keep(keep)
    {
    }
    void done(int result) override
    {
        if (m_keep)
            endKeepingWindow(*this, result);
        else
            Dialog::done(result);
    }

private:
    bool m_keep;
};

} // namespace cafe
