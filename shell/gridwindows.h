// The grid windows of the main window: the show grid (one at a time, made
// by the show command and freed when its VAM file replaces or closes it),
// the Mattype Display of gridtype, and their small dialogs. Installs the
// engine's hooks for them and lists them in the Window menu.
#pragma once

#include <QObject>
#include <QPointer>

class TMain;
class TShowFm;
class TMattyFm;
class TShowCopy;
class TShwOptFm;
class TDateConfig1;
struct ShowGrid;

class GridWindows : public QObject {
public:
    explicit GridWindows(TMain& main);
    ~GridWindows() override;
    // The main window's grid windows (null before it has them).
    static GridWindows* current();

    TShowFm* showForm() const;
    TMattyFm& mattyForm() const { return *matty_; }
    TShowCopy& showCopy() const { return *copy_; }
    TShwOptFm& showOptions() const { return *options_; }
    TDateConfig1& dateConfig() const { return *dates_; }

private:
    void showGrid(ShowGrid& g, bool modal);
    void freeGrid();

    TMain& main_;
    QPointer<TShowFm> show_;
    TShowCopy* copy_;
    TShwOptFm* options_;
    TDateConfig1* dates_;
    TMattyFm* matty_;
};
