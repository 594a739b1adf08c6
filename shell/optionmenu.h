// The main window's option windows: Edit>Options (the options dialog),
// Regression>Settings (the regression settings dialog, also on the Window
// menu) and Help>About. The forms are made with the main window and live
// until it goes.
#pragma once

#include <QObject>

class TMain;
class TKuvoOptionFm;
class TRegSetFm;
class TAboutBox;

class OptionMenu : public QObject {
public:
    explicit OptionMenu(TMain& main);

    // Modeless, kept on the screen.
    void Options1Click();
    void RegresSettingsClick();
    // Modal, kept on the screen.
    void HelpAboutClick();

    TKuvoOptionFm& optionForm() const { return *options_; }
    TRegSetFm& regSetForm() const { return *regset_; }
    TAboutBox& aboutBox() const { return *about_; }

private:
    void centreOnMain(QWidget* w) const;

    TMain& main_;
    TRegSetFm* regset_;
    TKuvoOptionFm* options_;
    TAboutBox* about_;
};
