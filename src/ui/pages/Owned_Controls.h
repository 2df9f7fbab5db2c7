#pragma once
// Building a form's controls in code: each control is created with the component that frees it and
// placed in its parent window, as a designed form's controls are.

#include "ui/pages/TqTitleBar.h"

#include <string>

template <class T>
T* Make_Control(TComponent* owner, TWinControl* parent)
{
    T* control = new T(owner);
    control->Set_Parent(parent);
    return control;
}

inline TqTitleBar* Make_Title_Bar(TComponent* owner, TWinControl* parent, Tqtb_Style style,
                                  const std::u16string& caption)
{
    auto* bar = Make_Control<TqTitleBar>(owner, parent);
    bar->Set_Style(style);
    bar->Set_Caption(caption);
    return bar;
}
