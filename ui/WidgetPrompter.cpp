/*
 * Asks the user through Qt's message box and its input, file, colour and font dialogs. Each
 * request checks canShow first and, where no dialog can be seen, returns the default answer or
 * counts as cancelled. Otherwise the dialog is built, run and read. It is then destroyed, or, if
 * m_keepClosed is set and the dialog is hidden, handed to that callback, which takes over
 * ownership. The message box does not go through answerOf, because its answer is the button
 * clicked.
 */
#include "ui/WidgetPrompter.h"

#include "common/Clock.h"
#include "platform/keptwindow/KeptWindow.h"
#include "ui/AnswerGuard.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace cafe {

namespace {

// Each answer must keep a button of its own: ask compares these values to turn the clicked button
// back into an Answer.
QMessageBox::StandardButton standardButton(Answer answer)
{
    switch (answer) {
    case Answer::Ok:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Abort:
        return QMessageBox::Abort;
    case Answer::Retry:
        return QMessageBox::Retry;
    case Answer::Ignore:
        return QMessageBox::Ignore;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon boxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Runs the dialog and reads its answer (`read(dialog, accepted)`); where kept, the dialog then goes to `keep`.
template <class Dialog, class Read>
auto answerOf(std::unique_ptr<Dialog> dialog, const WidgetPrompter::KeepClosed& keep, Read read)
{
    const bool accepted = dialog->exec() == QDialog::Accepted;
    // Read before the handover, since afterwards the dialog belongs to `keep`.
    auto answer = read(*dialog, accepted);
    // A dialog that is not hidden stays with the unique_ptr and is destroyed on return.
    if (keep && dialog->isHidden())
        keep(*dialog.release());
    return answer;
}

std::optional<QString> firstFile(const QFileDialog& dialog, bool accepted)
{
    const QStringList files = dialog.selectedFiles();
    // An accepted dialog without a usable name counts as cancelled too, so callers never get an
    // empty path.
    if (!accepted || files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    return files.first();
}

std::optional<QString> askFile(QWidget* parent, const WidgetPrompter::KeepClosed& keep, const QString& title,
    const QString& filter, const QString& startPath, QFileDialog::FileMode mode, QFileDialog::AcceptMode accept,
    QFileDialog::Options options = {})
{
    if (!WidgetPrompter::canShow())
        return std::nullopt;
    auto dialog = std::make_unique<KeptDialog<QFileDialog>>(bool(keep), parent, title, startPath, filter);
    dialog->setFileMode(mode);
    dialog->setAcceptMode(accept);
    dialog->setOptions(options);
    // Local files only, because the answer is handed on as a plain path.
    dialog->setSupportedSchemes({QStringLiteral("file")});
    return answerOf(std::move(dialog), keep, firstFile);
}

} // namespace

WidgetPrompter::WidgetPrompter(QWidget* parent)
    : m_parent(parent)
{
}

bool WidgetPrompter::canShow()
{
    // Widgets need a QApplication; with no application object, or a lesser one, the cast gives
    // null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    // These two platforms put nothing on a screen, so exec would wait for an answer nobody can
    // give.
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

Answer WidgetPrompter::ask(const Question& question)
{
    if (!canShow())
        return question.defaultAnswer();
    auto box = std::make_unique<QMessageBox>(
        boxIcon(question.icon), question.title, question.text, QMessageBox::NoButton, m_parent);
    const QList<Answer> answers = question.answers();
    for (Answer a : answers)
        box->addButton(standardButton(a));
    box->setDefaultButton(standardButton(question.defaultAnswer()));
    box->setEscapeButton(standardButton(question.escapeAnswer()));
    // With a single answer a stray key cannot choose wrongly, so no guard is needed. The guard
    // becomes a child of the box and is deleted with it.
    if (answers.size() > 1)
        new AnswerGuard(*box, Clock::current());
    QAbstractButton* clicked = nullptr;
    QMetaObject::Connection answered;
    if (m_keepClosed) {
        // The box's own handling of its buttons (Return, Esc and access keys click them too) closes its window.
        if (auto* buttons = box->findChild<QDialogButtonBox*>()) {
            QObject::disconnect(buttons, nullptr, box.get(), nullptr);
            // With its own handling cut off, the box no longer notes which button was clicked, so
            // the lambda does.
            answered = QObject::connect(buttons, &QDialogButtonBox::clicked, box.get(),
                [&clicked, b = box.get()](QAbstractButton* button) {
                    clicked = button;
                    endKeepingWindow(*b, b->standardButton(button));
                });
        }
    }
    box->exec();
    // The lambda writes to the local `clicked` by reference, and a kept box outlives this call, so
    // a later click must not reach it. Where nothing was connected this does nothing.
    QObject::disconnect(answered);
    // The close box answers as Esc.
    if (!clicked)
        clicked = box->clickedButton();
    // Taken before the box is given away below. Without any button this is NoButton, which matches
    // none of the answers, and the default is returned at the end.
    const auto chosen = box->standardButton(clicked);
    if (m_keepClosed && box->isHidden())
        m_keepClosed(*box.release());
    for (Answer a : answers) {
        if (standardButton(a) == chosen)
            return a;
    }
    return question.defaultAnswer();
}

std::optional<QString> WidgetPrompter::askText(const QString& title, const QString& label, const QString& defaultText)
{
    if (!canShow())
        return std::nullopt;
    auto dialog = std::make_unique<KeptDialog<QInputDialog>>(bool(m_keepClosed), m_parent);
    dialog->setWindowTitle(title);
    dialog->setLabelText(label);
    dialog->setTextEchoMode(QLineEdit::Normal);
    dialog->setTextValue(defaultText);
    return answerOf(std::move(dialog), m_keepClosed, [](const QInputDialog& d, bool accepted) {
        // An empty text that was accepted is still an answer; only cancelling gives nullopt.
        return accepted ? std::optional<QString>(d.textValue()) : std::nullopt;
    });
}

std::optional<QString> WidgetPrompter::askOpenFile(const QString& title, const QString& filter, const QString& startPath)
{
    return askFile(m_parent, m_keepClosed, title, filter, startPath, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
}

std::optional<QString> WidgetPrompter::askSaveFile(const QString& title, const QString& filter, const QString& startPath)
{
    return askFile(m_parent, m_keepClosed, title, filter, startPath, QFileDialog::AnyFile, QFileDialog::AcceptSave);
}

std::optional<QString> WidgetPrompter::askSaveFileUnconfirmed(const QString& title, const QString& filter)
{
    // The dialog does not ask before an existing file is chosen, so the caller must expect the
    // path to exist already.
    return askFile(m_parent, m_keepClosed, title, filter, {}, QFileDialog::AnyFile, QFileDialog::AcceptSave,
        QFileDialog::DontConfirmOverwrite);
}

std::optional<QString> WidgetPrompter::askFolder(const QString& title, const QString& startPath)
{
    // The chosen folder comes back as the first selected file, so firstFile serves here as well.
    return askFile(m_parent, m_keepClosed, title, {}, startPath, QFileDialog::Directory, QFileDialog::AcceptOpen,
        QFileDialog::ShowDirsOnly);
}

std::optional<quint32> WidgetPrompter::askColor(const QString& title, quint32 initial)
{
    if (!canShow())
        return std::nullopt;
    auto dialog = std::make_unique<KeptDialog<QColorDialog>>(bool(m_keepClosed), m_parent);
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    dialog->setCurrentColor(QColor::fromRgb(initial));
    // Its selected colour is set as it closes, which a kept one does not: the current one is the answer.
    return answerOf(std::move(dialog), m_keepClosed, [](const QColorDialog& d, bool accepted) {
        const QColor color = d.currentColor();
        // rgb() carries the alpha in its top byte, which is masked off: 0xFFFF8000 becomes
        // 0xFF8000, the same layout that `initial` is read in.
        return accepted && color.isValid() ? std::optional<quint32>(color.rgb() & 0xFFFFFFu) : std::nullopt;
    });
}

std::optional<FontChoice> WidgetPrompter::askFont(const QString& title, const FontChoice& initial)
{
    if (!canShow())
        return std::nullopt;
    // Only the family and the four style flags go in and come out; a size picked in the dialog is
    // not passed on.
    QFont font(initial.family);
    font.setBold(initial.bold);
    font.setItalic(initial.italic);
    font.setStrikeOut(initial.strikeOut);
    font.setUnderline(initial.underline);
    auto dialog = std::make_unique<KeptDialog<QFontDialog>>(bool(m_keepClosed), font, m_parent);
    if (!title.isEmpty())
        dialog->setWindowTitle(title);
    return answerOf(std::move(dialog), m_keepClosed, [](const QFontDialog& d, bool accepted) -> std::optional<FontChoice> {
        if (!accepted)
            return std::nullopt;
        // The current font and not the selected one, for the same reason as in askColor.
        const QFont chosen = d.currentFont();
        return FontChoice{chosen.family(), chosen.bold(), chosen.italic(), chosen.strikeOut(), chosen.underline()};
    });
}

} // namespace cafe
