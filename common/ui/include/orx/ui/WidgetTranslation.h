// Lets the language pack set a window's texts: adapts a QWidget tree to
// orx::TranslatableWindow, matching children by their control id (ControlId.h).
//
//   orx::ui::WidgetTranslation window(dialog);
//   language.TranslateDialog(window, 102);
//
// The root's text is its window title. Below it, the text goes to buttons
// (check boxes and radio buttons too), labels and group boxes; other widgets
// keep theirs. Child windows (dialogs, menus) are not entered.
#ifndef ORX_UI_WIDGETTRANSLATION_H
#define ORX_UI_WIDGETTRANSLATION_H

#include "orx/common/LanguageX.h"

#include <QString>

class QWidget;

namespace orx::ui {

class WidgetTranslation : public TranslatableWindow {
public:
    explicit WidgetTranslation(QWidget *root);

    int ControlId() const override;
    void SetWindowText(const std::string &text) override;
    void ForEachChild(const std::function<void(TranslatableWindow &)> &visit) override;

private:
    WidgetTranslation(QWidget *widget, bool isRoot);

    QWidget *m_widget;
    bool m_isRoot;
};

// Sets the text of one widget as the translation does (false: not a kind of
// widget that shows a text).
bool SetWidgetText(QWidget *widget, const QString &text);

} // namespace orx::ui

#endif
