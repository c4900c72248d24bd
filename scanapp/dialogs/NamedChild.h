// Builds a dialog's widget in code under the object name its form would give it, so that tests,
// style sheets and slots named on_<object>_<signal> find it as in a generated form.
#pragma once

#include <QLatin1String>
#include <QWidget>

template <class W>
W* namedChild(QWidget* parent, const char* name) {
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}
