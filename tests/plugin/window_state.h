#pragma once
// What a window shows, control by control: one text per control with what a user can see of
// it (caption, text, item, items, checked state, position, cells, enabled and visible). Tests
// take it before and after a line to tell which controls the line changed.
#include <QString>
#include <QStringList>
#include <map>

#include "platform/controls.h"
#include "platform/form.h"

namespace plugintest {

// Control name -> what the control shows.
using WindowState = std::map<QString, QString>;

inline QString controlState(const platform::Component& component) {
    using namespace platform;
    QStringList parts;
    if (const auto* c = dynamic_cast<const Control*>(&component))
        parts << QStringLiteral("enabled=%1 visible=%2").arg(c->Enabled()).arg(c->Visible());
    if (const auto* l = dynamic_cast<const Label*>(&component))
        parts << QStringLiteral("caption=") + l->Caption();
    if (const auto* e = dynamic_cast<const Edit*>(&component)) parts << QStringLiteral("text=") + e->Text();
    if (const auto* m = dynamic_cast<const Memo*>(&component)) parts << QStringLiteral("text=") + m->Text();
    if (const auto* b = dynamic_cast<const ComboBox*>(&component))
        parts << QStringLiteral("item=%1 text=%2 items=%3")
                     .arg(b->ItemIndex())
                     .arg(b->Text(), b->Items().join(QLatin1Char('|')));
    if (const auto* b = dynamic_cast<const CheckBox*>(&component))
        parts << QStringLiteral("checked=%1 caption=%2").arg(b->Checked()).arg(b->Caption());
    if (const auto* b = dynamic_cast<const RadioButton*>(&component))
        parts << QStringLiteral("checked=%1 caption=%2").arg(b->Checked()).arg(b->Caption());
    if (const auto* g = dynamic_cast<const RadioGroup*>(&component))
        parts << QStringLiteral("item=%1").arg(g->ItemIndex());
    if (const auto* g = dynamic_cast<const Container*>(&component))
        parts << QStringLiteral("caption=") + g->Caption();
    if (const auto* t = dynamic_cast<const TrackBar*>(&component))
        parts << QStringLiteral("position=%1").arg(t->Position());
    if (const auto* g = dynamic_cast<const StringGrid*>(&component)) {
        QStringList cells;
        for (int row = 0; row < g->RowCount(); ++row)
            for (int col = 0; col < g->ColCount(); ++col) cells << g->Cell(col, row);
        parts << QStringLiteral("cells=") + cells.join(QLatin1Char('|'));
    }
    return parts.join(QLatin1Char(' '));
}

// Every named control of a form but those skipped (a register image, say, which takes every
// line as it comes).
inline WindowState windowState(const platform::Form& form, const QStringList& skipped = {}) {
    WindowState state;
    for (const auto& component : form.Components())
        if (component && !component->Name().isEmpty() && !skipped.contains(component->Name()))
            state[component->Name()] = controlState(*component);
    return state;
}

// The names of the controls whose state differs between two states of one window.
inline QStringList changedControls(const WindowState& before, const WindowState& after) {
    QStringList changed;
    for (const auto& [name, state] : after) {
        const auto it = before.find(name);
        if (it == before.end() || it->second != state) changed << name;
    }
    return changed;
}

}  // namespace plugintest
