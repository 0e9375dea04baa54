#pragma once

#include "tools/diagnosis/DiagnosisPresenter.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QIcon>
#include <QWidget>

class QLineEdit;
class QProgressBar;
class QTableView;

namespace cafe::diagnosis {

// The four icons of the list, by number.
QIcon listIcon(int number);

// The progress window of a run: "Status (i von n)" and "Abbrechen".
class ProgressWindow : public QDialog, public DiagnosisProgress {
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget* parent = nullptr);
    void show(int minimum, int maximum) override;
    bool step(int value, const QString& caption) override;
    void hide() override;
    bool cancelRequested() const { return m_cancelRequested; }

protected:
    void reject() override; // Esc answers "Abbrechen"

private:
    QProgressBar* m_bar;
    bool m_cancelRequested = false;
};

// The window "Zorvane Diagnose".
class DiagnosisWindow : public QWidget {
    Q_OBJECT
public:
    DiagnosisWindow(Prompter& prompter, HostResolver& resolver, Pinger& pinger, QWidget* parent = nullptr);
    DiagnosisPresenter& presenter() { return m_presenter; }
    QAbstractItemModel* model() const;
    void startDiagnosis();

private:
    DiagnosisPresenter m_presenter;
    QLineEdit* m_database;
    QLineEdit* m_clientPath;
    QTableView* m_list;
    QAbstractTableModel* m_model;
};

} // namespace cafe::diagnosis
