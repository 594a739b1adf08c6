// The main window's graph side: the graph windows and the pause dialog, the
// host's graph calls, and the handlers of Graph>Save, Shift1, Shift2, Print,
// Printer setup and Font and of Regression>Zip.
#pragma once

#include <QObject>
#include <QPrinter>
#include <QRectF>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QDialog;
class TMain;
class GraphForm;
class ShiftForm;
class ContAddFileDB;

class GraphMenu : public QObject {
public:
    explicit GraphMenu(TMain& main);
    ~GraphMenu() override;

    // The host's graph calls.
    void showGraph(const std::string& caption);
    int pauseOnGraph();
    int graphWindowColor() const;
    void setZipCheck(bool on);

    // The handlers.
    void save();
    void shift(int which);
    void print();
    void printerSetup();
    void font();
    void zipClicked(bool checked);

    GraphForm& graphForm() const { return *graphForm_; }
    ShiftForm& shiftForm(int which) const { return which == 1 ? *shift1_ : *shift2_; }
    ContAddFileDB& pauseDialog() const { return *pause_; }

    // Every modal dialog of these handlers passes here just before it runs,
    // so that tests can answer it (a timer clicking a button).
    std::function<void(QDialog&)> beforeModal;
    // One entry a print job: its title and the rectangle the graph went into.
    struct PrintJob {
        QString title;
        QRectF rect;
    };
    std::vector<PrintJob> printJobs;

private:
    void placeGraphForm();
    void wire();

    TMain& main_;
    std::unique_ptr<GraphForm> graphForm_;
    std::unique_ptr<ShiftForm> shift1_, shift2_;
    ContAddFileDB* pause_ = nullptr;
    QPrinter printer_{QPrinter::HighResolution};
    bool placed_ = false;
    bool pausePlaced_ = false;
};
