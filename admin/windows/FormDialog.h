#pragma once

#include "admin/core/DialogPresenter.h"
#include "admin/core/FieldForm.h"
#include "admin/windows/ProgramDialogs.h"

#include <QDialog>
#include <QPointer>
#include <QSet>

#include <initializer_list>
#include <memory>
#include <utility>

class QLineEdit;
class QPushButton;

namespace cafe::admin {

// A dialog laid out in a Designer form (setupUi first, then bind) over its presenter. It shows what the
// presenter holds and hands every change and click of a named control to it: texts, checks, sliders, tabs
// and lists to setField, buttons and a combo's choice to "<name>_Click", Enter in a box to "<name>_KeyPress"
// where the presenter has one, else to the default button (the form's, else its OK or save button).
// Esc and the close box go to the presenter's escape; activation to its Form_Activate, after which the control
// the presenter chose has the focus, else the first field.
class FormDialog : public QDialog, public FieldForm {
    Q_OBJECT
public:
    FormDialog(DialogPresenter& presenter, QWidget* parent);

    DialogPresenter& presenter() { return m_p; }

    void setField(const QString& control, const QVariant& value) override { m_p.setField(control, value); }
    QVariant field(const QString& control) const override { return m_p.field(control); }

    void reject() override;
    // Keeps its window (endKeepingWindow).
    void done(int result) override;

protected:
    // Wires the form's named controls; the presenter's values win over the design's.
    void bind();
    // Boxes take no more characters than the table's column (by name) that they are stored in holds, and say so
    // when they cut a paste.
    void limitToColumns(const char* table, std::initializer_list<std::pair<const char*, const char*>> boxes);
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The presenter's Form_Activate, once per opening (the window's activation calls it).
    void activate();

private:
    bool isField(const QWidget* w) const;
    void chooseDefaultButton();
    bool hasHandler(const QString& control, const char* handler) const;
    void growToWrappedTexts();
    void focusFirstField();
    void showValue(const QString& control);
    void showState(const QString& control);
    static void showLocked(QLineEdit& e, bool locked);
    void showItems(const QString& control);
    void take(const QString& control, const QVariant& value);
    bool invoke(const QString& control, const char* handler);

    DialogPresenter& m_p;
    // Buttons the form keeps from Enter.
    QSet<const QPushButton*> m_enterless;
    // The OK or save button, whichever button Qt makes the default meanwhile (the one with the focus).
    QPointer<QPushButton> m_defaultButton;
    bool m_showing = false;
    bool m_inExec = false;
    bool m_activated = false;
};

// A form dialog and its presenter in the program's registry: unloading deletes both.
class FormHolder final : public QObject {
public:
    FormHolder(std::unique_ptr<DialogPresenter> presenter, QWidget* parent,
               const std::function<QDialog*(DialogPresenter&, QWidget*)>& makeWidget);
    ~FormHolder() override;
    DialogPresenter* presenter() const { return m_presenter.get(); }
    QDialog* widget() const { return m_widget; }

private:
    std::unique_ptr<DialogPresenter> m_presenter;
    QPointer<QDialog> m_widget;
};

// Registers a dialog whose presenter is made by `makePresenter` and whose widget is `Widget(presenter&, parent)`.
template <class Widget, class Presenter, class MakePresenter>
void registerFormDialog(ProgramDialogs& dialogs, const QString& formName, QWidget* parent, MakePresenter makePresenter)
{
    dialogs.registerDialog(formName, [makePresenter, parent] {
        auto* holder = new FormHolder(makePresenter(), parent, [](DialogPresenter& p, QWidget* w) -> QDialog* {
            return new Widget(static_cast<Presenter&>(p), w);
        });
        return ProgramDialogs::Loaded{holder, holder->presenter(), holder->widget()};
    });
}

} // namespace cafe::admin
