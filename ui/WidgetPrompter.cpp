#include "ui/WidgetPrompter.h"

#include "common/Clock.h"
#include "ui/AnswerGuard.h"
#include "ui/KeptWindow.h"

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

} // namespace

WidgetPrompter::WidgetPrompter(QWidget* parent)
    : m_parent(parent)
{
}

bool WidgetPrompter::canShow()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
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
    if (answers.size() > 1)
        new AnswerGuard(*box, Clock::current());
    QAbstractButton* clicked = nullptr;
    QMetaObject::Connection answered;
    if (m_keepClosed) {
        // The box's own handling of its buttons (Return, Esc and access keys click them too) closes its window.
        if (auto* buttons = box->findChild<QDialogButtonBox*>()) {
            QObject::disconnect(buttons, nullptr, box.get(), nullptr);
            answered = QObject::connect(buttons, &QDialogButtonBox::clicked, box.get(),
                [&clicked, b = box.get()](QAbstractButton* button) {
                    clicked = button;
                    endKeepingWindow(*b, b->standardButton(button));
                });
        }
    }
    box->exec();
    QObject::disconnect(answered);
    // The close box answers as Esc.
    if (!clicked)
        clicked = box->clickedButton();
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
    bool ok = false;
    const QString text = QInputDialog::getText(m_parent, title, label, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> WidgetPrompter::askOpenFile(const QString& title, const QString& filter, const QString& startPath)
{
    if (!canShow())
        return std::nullopt;
    const QString path = QFileDialog::getOpenFileName(m_parent, title, startPath, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> WidgetPrompter::askSaveFile(const QString& title, const QString& filter, const QString& startPath)
{
    if (!canShow())
        return std::nullopt;
    const QString path = QFileDialog::getSaveFileName(m_parent, title, startPath, filter);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> WidgetPrompter::askSaveFileUnconfirmed(const QString& title, const QString& filter)
{
    if (!canShow())
        return std::nullopt;
    const QString path =
        QFileDialog::getSaveFileName(m_parent, title, {}, filter, nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> WidgetPrompter::askFolder(const QString& title, const QString& startPath)
{
    if (!canShow())
        return std::nullopt;
    const QString path = QFileDialog::getExistingDirectory(m_parent, title, startPath);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<quint32> WidgetPrompter::askColor(const QString& title, quint32 initial)
{
    if (!canShow())
        return std::nullopt;
    const QColor color = QColorDialog::getColor(QColor::fromRgb(initial), m_parent, title);
    if (!color.isValid())
        return std::nullopt;
    return color.rgb() & 0xFFFFFFu;
}

std::optional<FontChoice> WidgetPrompter::askFont(const QString& title, const FontChoice& initial)
{
    if (!canShow())
        return std::nullopt;
    QFont font(initial.family);
    font.setBold(initial.bold);
    font.setItalic(initial.italic);
    font.setStrikeOut(initial.strikeOut);
    font.setUnderline(initial.underline);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, m_parent, title);
    if (!ok)
        return std::nullopt;
    return FontChoice{chosen.family(), chosen.bold(), chosen.italic(), chosen.strikeOut(), chosen.underline()};
}

} // namespace cafe
