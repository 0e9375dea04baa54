#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace cafe {

// The answers and button sets of a message box; the numbers are those that callers store and compare.
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
enum class Buttons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class Icon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };

// What a font dialog chooses, apart from the size.
struct FontChoice {
    QString family;
    bool bold = false;
    bool italic = false;
    bool strikeOut = false;
    bool underline = false;
    bool operator==(const FontChoice&) const = default;
};

struct Question {
    Icon icon = Icon::None;
    QString title;
    QString text;
    Buttons buttons = Buttons::Ok;
    int defaultButton = 0; // 0, 1 or 2: which of the set's buttons is the default

    // The button set's answers, in their order on the box.
    QList<Answer> answers() const;
    // The default answer: what a box that cannot be shown answers.
    Answer defaultAnswer() const;
    // What Esc and the close box answer: Cancel where the set has one, else its refusing button (No, Abort). A
    // question whose other answers store different things therefore carries a Cancel.
    Answer escapeAnswer() const;
};

// Every question to the person at the screen: message boxes, input boxes, file, folder and colour dialogs.
// Windows and controllers ask through this, so tests answer from a script.
class Prompter {
public:
    virtual ~Prompter() = default;

    virtual Answer ask(const Question& question) = 0;
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> askText(const QString& title, const QString& label,
                                           const QString& defaultText = {}) = 0;
    // `filter` in the form "Datenbanken (*.db *.mdb);;Alle Dateien (*)"; nullopt when cancelled.
    virtual std::optional<QString> askOpenFile(const QString& title, const QString& filter,
                                               const QString& startPath = {}) = 0;
    virtual std::optional<QString> askSaveFile(const QString& title, const QString& filter,
                                               const QString& startPath = {}) = 0;
    // A save dialog that does not ask itself before an existing file is replaced: its caller asks.
    virtual std::optional<QString> askSaveFileUnconfirmed(const QString& title, const QString& filter)
    {
        return askSaveFile(title, filter);
    }
    virtual std::optional<QString> askFolder(const QString& title, const QString& startPath = {}) = 0;
    // A colour as 0xRRGGBB; nullopt when cancelled.
    virtual std::optional<quint32> askColor(const QString& title, quint32 initial) = 0;
    // A font dialog over screen and printer fonts; nullopt when cancelled. Prompters that cannot show one
    // answer as if cancelled.
    virtual std::optional<FontChoice> askFont(const QString& title, const FontChoice& initial)
    {
        Q_UNUSED(title);
        Q_UNUSED(initial);
        return std::nullopt;
    }

    // A message with one OK button.
    void tell(const QString& text, const QString& title, Icon icon = Icon::None)
    {
        ask(Question{icon, title, text, Buttons::Ok, 0});
    }
};

} // namespace cafe
