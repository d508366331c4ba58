#pragma once
// What the captions of a page show of their texts: every label, check box, radio button and
// radio group item shown is as wide as its text needs (its size hint: the text, and the box
// or the circle in front of it) and lies inside the widget around it, so that no caption is
// cut; and no two captions side by side cover each other.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/controls.h"

namespace plugintest {

// The widgets that show a caption: a label's, a box's or a radio item's.
inline bool showsCaption(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w)) return !l->text().isEmpty() && !l->wordWrap();
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
        return !static_cast<const QAbstractButton*>(w)->text().isEmpty();
    return false;
}

// A caption by the control it belongs to and its text.
inline QString captionName(const QWidget* w) {
    const QString text = w->property("text").toString();
    for (const QWidget* x = w; x; x = x->parentWidget())
        if (const platform::Control* c = platform::Control::ofWidget(x))
            return QStringLiteral("%1 \"%2\"").arg(c->Name().isEmpty() ? c->kind() : c->Name(), text);
    return QStringLiteral("\"%1\"").arg(text);
}

// The captions of the page shown that are cut, or that cover one another; empty when every
// caption shows its whole text apart from the others.
inline QStringList captionFaults(const QWidget* page) {
    QStringList faults;
    std::map<const QWidget*, std::vector<const QWidget*>> byParent;
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        if (!showsCaption(w) || !w->isVisibleTo(page)) continue;
        const int needs = w->sizeHint().width();
        if (needs > w->width())
            faults << QStringLiteral("%1 is cut: %2 pixels wide, its text needs %3")
                          .arg(captionName(w))
                          .arg(w->width())
                          .arg(needs);
        else if (w->x() + needs > w->parentWidget()->width())
            faults << QStringLiteral("%1 reaches beyond the control around it").arg(captionName(w));
        byParent[w->parentWidget()].push_back(w);
    }
    // Where the texts lie: the part of each widget its text takes.
    const auto text = [](const QWidget* w) {
        return QRect(w->pos(), QSize(std::min(w->sizeHint().width(), w->width()), w->height()));
    };
    for (const auto& [parent, shown] : byParent)
        for (size_t a = 0; a < shown.size(); ++a)
            for (size_t b = a + 1; b < shown.size(); ++b)
                if (text(shown[a]).intersects(text(shown[b])))
                    faults << QStringLiteral("%1 and %2 cover each other")
                                  .arg(captionName(shown[a]), captionName(shown[b]));
    return faults;
}

}  // namespace plugintest
