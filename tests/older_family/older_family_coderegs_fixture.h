#pragma once
// The older family's window on a fake host, with the packed-register cases as its whole
// dispatcher: lines go through the window's own intake (stored, queued, shown once while
// the window counts the reply as shown), so what the cases move and what their raised
// handlers ask to send is what the user and the meter would see.
#include <gtest/gtest.h>

#include <QStringList>
#include <memory>

#include "platform/dialogs.h"
#include "plugin/older_family/older_child.h"
#include "tests/plugin/plugin_fixture.h"

namespace coderegstest {

using older_family::Model;

// The window with the packed-register cases installed as its dispatcher.
class CodeRegsWindow : public older_family::TChild {
  public:
    using older_family::TChild::TChild;
    void DispatchReply(int index, const QString& value) override { DispatchCodeCase(index, value); }
};

inline QString formPath(Model model) {
    return QStringLiteral(CORVANE_SOURCE_DIR) + (model == Model::Alder
                                                     ? QStringLiteral("/plugins/Alder/TChild.yaml")
                                                     : QStringLiteral("/plugins/Birch/TChild.yaml"));
}

// The source list of a model; setpoint lists carry the pins, the digital inputs and
// "Register: " after "PID 2", the other lists "Register: " alone.
inline QStringList sourceList(Model model, bool setpoint) {
    QStringList items = {"OFF", setpoint && model == Model::Birch ? "Main Display" : "Display"};
    if (model == Model::Birch)
        items << "Display 2"
              << "Display 3";
    items << "Result"
          << "Channel 1"
          << "Channel 2"
          << "Channel 3"
          << "Channel 4"
          << "Totalisator 1"
          << "Totalisator 2"
          << "Peak"
          << "Valley"
          << "Tare"
          << "PID 1"
          << "PID 2";
    if (setpoint)
        items << "Lock Pin"
              << "Hold Pin"
              << "Capture Pin"
              << "Digital Input 1"
              << "Digital Input 2"
              << "Digital Input 3";
    items << "Register: ";
    return items;
}

inline QStringList placeholderItems(int count) {
    QStringList items;
    for (int i = 0; i < count; ++i) items << QStringLiteral("item %1").arg(i);
    return items;
}

class CodeRegsTest : public ::testing::Test {
  protected:
    // Message boxes are answered by the script and recorded.
    platform::ScopedScriptedDialogs dialogs;
    plugintest::FakeHost host;
    std::unique_ptr<CodeRegsWindow> child;

    void open(Model model) {
        child.reset();
        child = std::make_unique<CodeRegsWindow>(model, formPath(model), &host);
        prepare(model);
        // The initial read is complete: every line is shown on arrival.
        child->DataLoaded = true;
        host.sent.clear();
    }

    void receive(const QString& line) { child->ReceiveReply(line); }

    // The commands the meter would receive that write.
    QStringList writes() const {
        QStringList out;
        for (const QString& c : host.sent)
            if (c.startsWith(QLatin1String("SW"))) out << c;
        return out;
    }

    QString selected(const platform::ComboBox* combo) const {
        const int i = combo->ItemIndex();
        return i >= 0 ? combo->Items().at(i) : QString();
    }

    std::array<platform::ComboBox*, 6> setpointSources() const {
        auto& c = *child;
        return {c.ComboBox31, c.ComboBox33, c.ComboBox34, c.ComboBox35, c.ComboBox36, c.ComboBox37};
    }

  private:
    // The lists and tags the window's form gives these controls, where the form does not
    // give them yet.
    void prepare(Model model) {
        auto& c = *child;
        auto ensure = [](platform::ComboBox* combo, const QStringList& items) {
            if (combo->ItemCount() == 0) combo->setItems(items);
        };
        auto& w = c;
        QStringList display = sourceList(model, false);
        display[1] = QStringLiteral("Default Source");
        ensure(w.ComboBox2, display);
        for (platform::ComboBox* s :
             {w.ComboBox86, w.ComboBox9, w.ComboBox10, w.ComboBox87, w.ComboBox88, w.ComboBox61, w.ComboBox62,
              w.ComboBox63, w.ComboBox64, w.ComboBox65, w.ComboBox66})
            ensure(s, sourceList(model, false));
        if (model == Model::Birch) {
            ensure(c.ComboBox55, sourceList(model, false));
            ensure(c.ComboBox56, sourceList(model, false));
        }
        int tag = 179;
        for (platform::ComboBox* s : setpointSources()) {
            ensure(s, sourceList(model, true));
            if (s->Tag() == 0) s->setTag(tag);
            ++tag;
        }
        ensure(c.ComboBox11, {"Voltage / Current", "Thermocouple", "RTD 3 Wire", "RTD 2 / 4 Wire",
                              "Frequency", "Period", "Counter"});
        ensure(c.ComboBox21, {"Disabled", "Voltage / Current", "Thermocouple", "RTD 3 Wire", "Frequency",
                              "Period", "Counter"});
        for (platform::ComboBox* t : {c.ComboBox15, c.ComboBox19})
            ensure(t, {"Disabled", "Voltage / Current", "Thermocouple", "RTD 2 / 4 Wire", "Real Time Clock"});
        for (platform::ComboBox* d :
             {c.ComboBox49, c.ComboBox50, c.ComboBox51, c.ComboBox52, c.ComboBox53, c.ComboBox54})
            ensure(d, {"Above", "Below"});
        for (platform::ComboBox* p : {c.ComboBox14, c.ComboBox30, c.ComboBox18, c.ComboBox26})
            ensure(p, placeholderItems(9));
        for (platform::ComboBox* p : {c.ComboBox1, c.ComboBox24, c.ComboBox27, c.ComboBox79, c.ComboBox89,
                                      c.ComboBox90, c.ComboBox91})
            ensure(p, placeholderItems(8));
        for (platform::ComboBox* p :
             {c.ComboBox32, c.ComboBox38, c.ComboBox39, c.ComboBox40, c.ComboBox41, c.ComboBox42})
            ensure(p, {"OFF", "Setpoint 1", "Setpoint 2", "Setpoint 3", "Setpoint 4", "Setpoint 5",
                       "Setpoint 6"});
        for (platform::ComboBox* p :
             {c.ComboBox80, c.ComboBox81, c.ComboBox82, c.ComboBox83, c.ComboBox84, c.ComboBox85}) {
            QStringList items = {"Constant", "Input - Setpoint + Constant", "Destination + Constant"};
            QStringList sources = sourceList(Model::Alder, false);
            sources.removeFirst();
            items << sources;
            ensure(p, items);
        }
        ensure(c.ComboBox43, {"Hysteresis", "Deviation", "PID"});
        for (platform::ComboBox* p : {c.ComboBox44, c.ComboBox45, c.ComboBox46, c.ComboBox47, c.ComboBox48})
            ensure(p, {"Hysteresis", "Deviation"});
        ensure(c.ComboBox67, {"Normal", "One Shot", "Pulse", "Repeat"});
        for (platform::ComboBox* p : {c.ComboBox68, c.ComboBox69, c.ComboBox70, c.ComboBox71, c.ComboBox72})
            ensure(p, {"Normal", "Repeat", "Pulse", "One Shot"});
        for (platform::ComboBox* p :
             {c.ComboBox73, c.ComboBox74, c.ComboBox75, c.ComboBox76, c.ComboBox77, c.ComboBox78})
            ensure(p, {"None", "Latch ON", "Latch OFF"});
        for (platform::ComboBox* f : {c.ComboBox5, c.ComboBox12, c.ComboBox22, c.ComboBox16, c.ComboBox20,
                                      c.ComboBox4, c.ComboBox7, c.ComboBox28})
            ensure(f, placeholderItems(12));
        for (platform::ComboBox* r : {c.ComboBox8, c.ComboBox13, c.ComboBox23, c.ComboBox17, c.ComboBox25,
                                      c.ComboBox3, c.ComboBox6, c.ComboBox29})
            ensure(r, placeholderItems(4));
        for (platform::RadioGroup* g : {c.RadioGroup1, c.RadioGroup2, c.RadioGroup3})
            if (g->Items().isEmpty()) g->setItems(placeholderItems(8));
        // The window shows the meter's types: all four inputs start without a module.
        for (platform::ComboBox* t : {c.ComboBox11, c.ComboBox21, c.ComboBox15, c.ComboBox19})
            t->setItemIndex(0);
    }
};

}  // namespace coderegstest
