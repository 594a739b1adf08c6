// "Annotation Editor": a saved graph picture stretched over the window, with
// lines, arrows and texts drawn over it with the mouse. The document is the
// text of annotation records (annotationText); every repaint replays it from
// memory at the fractions of the current client area, the picture coming
// from the one loaded when its record was read, so a repaint touches no file.
#pragma once

#include <QMainWindow>
#include <QPrinter>
#include <memory>
#include <string>

#include "graphs/picture.h"
#include "graphs/qt/picturecache.h"

class QTimer;
class TTextDlg;
class TFileErrorDlg;
class AnnArea;

class TAnnGraphFm : public QMainWindow {
public:
    explicit TAnnGraphFm(QWidget* parent = nullptr);
    ~TAnnGraphFm() override;

    // The File and Text menus.
    void NewClick();
    void WindowsMetafile1Click();
    void Annotation1Click();
    void SaveAnnClick();
    void SaveMetafileClick();
    void Print1Click();
    void Exit1Click();
    void EditingTextClick();

    const std::string& annotationText() const { return annotationText_; }
    const std::string& annotationInput() const { return annotationInput_; }
    QWidget* clientArea() const;
    TTextDlg* textDlg() const { return textDlg_; }
    TFileErrorDlg* fileErrorDlg() const { return fileErrorDlg_; }
    const Picture* picture() const { return picture_.get(); }
    // The picture and the annotations as one picture of w x h (Save Metafile,
    // Print).
    std::unique_ptr<Picture> annotatedPicture(int w, int h) const;
    // Paints the window's content onto a painter of the client area's size.
    void paintClient(QPainter& painter, int w, int h);

protected:
    void showEvent(QShowEvent* ev) override;

private:
    friend class AnnArea;
    void mouseDown(Qt::MouseButton b, int x, int y);
    void mouseMove(int x, int y);
    void mouseUp(Qt::MouseButton b, int x, int y);
    void areaResized();
    void showFileError(const std::string& name);
    // Loads the picture of a picture record; false (and the file error
    // dialog) when the file cannot be read or is not a graph file.
    bool loadPicture(const std::string& path, const std::string& recordName);
    std::string chosenName(const QString& chosen, const char* ext) const;

    AnnArea* area_;
    TTextDlg* textDlg_;
    TFileErrorDlg* fileErrorDlg_;
    std::string annotationText_;
    std::string annotationInput_;
    std::unique_ptr<Picture> picture_;
    std::string pictureRecord_;  // the name of the picture record the picture was loaded for
    PictureCache cache_;
    QPrinter printer_{QPrinter::HighResolution};
    // Set by a resize of the client area until it has kept its size a moment.
    QTimer* settle_;
    bool resizing_ = false;
    int x1_ = 0, y1_ = 0, x2_ = -32000, y2_ = 0;
    bool drawing_ = false, textMode_ = false, arrow_ = false, ignoreRelease_ = false;
};

// "Kuvo Graph Browser": a saved graph stretched over a window of fixed size,
// loaded again at every paint so that it follows the file on disk.
class TBrowseGraph : public QMainWindow {
public:
    explicit TBrowseGraph(QWidget* parent = nullptr);
    void Open1Click();
    void Exit1Click();
    const QString& fileName() const { return fileName_; }
    QWidget* paintBox() const;

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    friend class BrowseBox;
    void paintBoxPaint(QPainter& painter, int w, int h);
    QString fileName_;
};

// The graph tools the shell shows, made on first use with the main window
// as their parent.
TAnnGraphFm* annotationEditor(QWidget* main, bool create = true);
TBrowseGraph* graphBrowser(QWidget* main, bool create = true);
