#pragma once

#include "admin/core/AppConfig.h"
#include "admin/core/CafeInformation.h"
#include "admin/core/CodeBuilder.h"

#include <QDialog>
#include <QWidget>

#include <memory>

namespace Ui {
class frmAppConfig;
class frmCafeInformation;
}

namespace cafe::admin {

// The settings dialog. It is the form its presenter reads and writes; the presenter is made with it.
class frmAppConfig final : public QDialog, public FieldForm {
    Q_OBJECT
public:
    frmAppConfig(AppConfig::Services services, QWidget* parent = nullptr);
    ~frmAppConfig() override;

    AppConfig& presenter() { return *m_presenter; }

    void setField(const QString& control, const QVariant& value) override;
    QVariant field(const QString& control) const override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::frmAppConfig> m_ui;
    AppConfig* m_presenter = nullptr;
};

// The cafe information dialog.
class frmCafeInformation final : public QDialog, public FieldForm {
    Q_OBJECT
public:
    frmCafeInformation(StatusPanel& status, Prompter& prompter, QWidget* parent = nullptr);
    ~frmCafeInformation() override;

    CafeInformation& presenter() { return *m_presenter; }
    void setField(const QString& control, const QVariant& value) override;
    QVariant field(const QString& control) const override;
    // The tab switch: its frame, the tab order of its four boxes and the two buttons, the focus.
    void selectTab(int tab);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    std::unique_ptr<Ui::frmCafeInformation> m_ui;
    CafeInformation* m_presenter = nullptr;
};

// The developer's code generator, not modal.
class frmCodeBuilder final : public QWidget, public FieldForm {
    Q_OBJECT
public:
    explicit frmCodeBuilder(CodeBuilder::ColumnSource columns = {}, QWidget* parent = nullptr);

    CodeBuilder& presenter() { return *m_presenter; }
    void setField(const QString& control, const QVariant& value) override;
    QVariant field(const QString& control) const override;

private:
    CodeBuilder* m_presenter = nullptr;
};

} // namespace cafe::admin
