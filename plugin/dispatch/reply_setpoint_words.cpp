// Dispatcher cases of the setpoint control words (registers 193-198) and trigger-and-reset
// words (registers 775-780). The reply intake has decoded both into the setpoint state
// (SetpointControl, SetpointMode, SetpointPID, SetpointReset, ResetType) before a case runs;
// the cases set the mode, activation, flash, timer, inversion and resolution controls, the
// trigger, destination, reset, print and log controls of the column, their enable and
// visible states and the "Summary of Setpoints" labels.
//
// The boxes and resolution groups a case moves raise their handlers as a user's click would;
// what those handlers ask to send is dropped (a reply never writes), so the word read from
// the meter is never rewritten from the page's state of the moment.
#include <vector>

#include "plugin/core/child.h"
#include "plugin/dispatch/reply_cases.h"
#include "plugin/pages/setpoint_activation.h"

namespace plugin {

namespace {

// Timer function by bits 0-2 of the control word: the timer item, whether it is inverted,
// the captions of the make and break rows and the timer summary.
struct TimerFunction {
    int item;
    // Whether the inverted box is checked; entries 5-7 reuse items 2-4 with this set, so the timer
    // combo shows the same item for a function and its inverted form, and only this box tells them
    // apart.
    bool inverted;
    const char* makeCaption;
    const char* breakCaption;
    const char* summary;
    // Also gates the resolution group's enabled state and the bit-6 read in showControlWord; for
    // functions without it, item 0 is forced.
    bool resolution;  // the timer resolution applies (shown and selectable)
};

// Indexed by word & 7, so all eight values of the low three bits have an entry. Example: word 13
// gives 13 & 7 = 5, which is timer item 2 with the inverted box checked, captions "Min OFF Time"
// and "Break delay" and summary "- One Shot"; bit 3 of 13 also sets flash.
constexpr TimerFunction Timers[8] = {
    {0, false, "OFF", "OFF", "OFF", false},
    {1, false, "Make delay", "Break delay", "Normal", false},
    {2, false, "Make delay", "Min ON Time", "One Shot", false},
    {3, false, "Make delay", "Max ON Time", "Pulse", true},
    {4, false, "OFF Time", "ON Time", "Repeat", true},
    {2, true, "Min OFF Time", "Break delay", "- One Shot", false},
    {3, true, "Max OFF Time", "Break delay", "- Pulse", true},
    {4, true, "OFF Time", "ON Time", "- Repeat", true},
};

// Pointers into the window's controls for one setpoint column, rebuilt on each call; the column
// owns nothing. A label may sit both in a single field and in a group (column 0's flash summary is
// also in its mode group), and whichever step touches it last decides its visibility.
struct WordColumn {
    platform::ComboBox* mode;
    platform::ComboBox* activation;
    platform::CheckBox* flash;
    platform::ComboBox* timer;
    platform::CheckBox* inverted;
    platform::RadioGroup* resolution;
    platform::Label* makeCaption;
    platform::Label* breakCaption;
    platform::Label* makeTime;
    platform::Label* breakTime;
    platform::CheckBox* make;
    platform::CheckBox* brk;
    platform::CheckBox* level;
    platform::CheckBox* print;
    platform::CheckBox* printCopy;
    platform::CheckBox* log;
    platform::CheckBox* logCopy;
    platform::ComboBox* destination;
    platform::ComboBox* resetMode;
    platform::ComboBox* resetConstant;
    // Shown in place of the reset constant combo whenever that combo is absent or hidden.
    platform::Label* resetConstantLabel;
    platform::Label* modeSummary;
    platform::Label* flashSummary;
    platform::Label* timerSummary;
    platform::Label* resolutionSummary;  // setpoints 1 and 2 only
    platform::Label* makeSummary;
    platform::Label* breakSummary;
    platform::Label* logSummary;
    platform::Label* printSummary;
    platform::Label* edgeSummary;
    platform::Label* resetTypeSummary;
    std::vector<platform::Label*> modeGroup;   // shown while the mode is not OFF
    std::vector<platform::Label*> pidGroup;    // shown in PID mode (setpoints 1, 2)
    std::vector<platform::Label*> pidValues;   // the PID rows' value labels (setpoints 1, 2)
    std::vector<platform::Label*> resetGroup;  // shown while the destination is enabled
};

// n is the setpoint index 0-5; any value other than 0-4 falls to the default branch and gives the
// sixth column. Columns 2-5 have a null resolution summary and empty PID groups, so every use of
// those fields is guarded.
WordColumn wordColumn(TChild& c, int n) {
    switch (n) {
        case 0:
            return {c.ComboBox43,
                    c.ComboBox49,
                    c.CheckBox62,
                    c.ComboBox67,
                    c.CheckBox56,
                    c.RadioGroup5,
                    c.Label182,
                    c.Label403,
                    c.Label183,
                    c.Label165,
                    c.CheckBox32,
                    c.CheckBox38,
                    c.CheckBox26,
                    c.CheckBox44,
                    c.CheckBox86,
                    c.CheckBox50,
                    c.CheckBox72,
                    c.ComboBox61,
                    c.ComboBox80,
                    c.ComboBox97,
                    c.Label200,
                    c.Label1068,
                    c.Label1070,
                    c.Label1077,
                    c.Label1078,
                    c.Label1079,
                    c.Label1080,
                    c.Label1087,
                    c.Label1086,
                    c.Label1081,
                    c.Label1083,
                    {c.Label1069, c.Label1070, c.Label1071},
                    {c.Label1072, c.Label1073, c.Label1074, c.Label1075},
                    {c.Label207, c.Label214, c.Label221, c.Label228, c.Label235, c.Label242},
                    {c.Label1078, c.Label1079, c.Label1080, c.Label1082, c.Label1083, c.Label1084,
                     c.Label1086, c.Label1087}};
        case 1:
            return {c.ComboBox44,
                    c.ComboBox50,
                    c.CheckBox63,
                    c.ComboBox68,
                    c.CheckBox57,
                    c.RadioGroup6,
                    c.Label411,
                    c.Label409,
                    c.Label184,
                    c.Label177,
                    c.CheckBox33,
                    c.CheckBox39,
                    c.CheckBox27,
                    c.CheckBox45,
                    c.CheckBox85,
                    c.CheckBox51,
                    c.CheckBox80,
                    c.ComboBox62,
                    c.ComboBox81,
                    c.ComboBox98,
                    c.Label201,
                    c.Label1100,
                    c.Label1107,
                    c.Label1099,
                    c.Label1103,
                    c.Label1106,
                    c.Label1109,
                    c.Label1115,
                    c.Label1114,
                    c.Label1098,
                    c.Label1105,
                    {c.Label1102, c.Label1107, c.Label1108},
                    {c.Label1112, c.Label1113, c.Label1116, c.Label1117},
                    {c.Label208, c.Label215, c.Label222, c.Label229, c.Label236, c.Label243},
                    {c.Label1103, c.Label1106, c.Label1109, c.Label1104, c.Label1105, c.Label1110,
                     c.Label1114, c.Label1115}};
        case 2:
            return {c.ComboBox45,
                    c.ComboBox51,
                    c.CheckBox64,
                    c.ComboBox69,
                    c.CheckBox58,
                    c.RadioGroup7,
                    c.Label414,
                    c.Label412,
                    c.Label185,
                    c.Label178,
                    c.CheckBox34,
                    c.CheckBox40,
                    c.CheckBox28,
                    c.CheckBox46,
                    c.CheckBox84,
                    c.CheckBox52,
                    c.CheckBox81,
                    c.ComboBox63,
                    c.ComboBox82,
                    c.ComboBox99,
                    c.Label202,
                    c.Label1133,
                    c.Label1135,
                    c.Label1130,
                    nullptr,
                    c.Label1129,
                    c.Label1128,
                    c.Label1126,
                    c.Label1125,
                    c.Label1120,
                    c.Label1122,
                    {c.Label1134, c.Label1135, c.Label1136},
                    {},
                    {},
                    {c.Label1121, c.Label1122, c.Label1123, c.Label1125, c.Label1126}};
        case 3:
            return {c.ComboBox46,
                    c.ComboBox52,
                    c.CheckBox65,
                    c.ComboBox70,
                    c.CheckBox59,
                    c.RadioGroup8,
                    c.Label417,
                    c.Label415,
                    c.Label186,
                    c.Label179,
                    c.CheckBox35,
                    c.CheckBox41,
                    c.CheckBox29,
                    c.CheckBox47,
                    c.CheckBox89,
                    c.CheckBox53,
                    c.CheckBox75,
                    c.ComboBox64,
                    c.ComboBox83,
                    c.ComboBox100,
                    c.Label203,
                    c.Label1161,
                    c.Label1163,
                    c.Label1170,
                    nullptr,
                    c.Label1171,
                    c.Label1172,
                    c.Label1180,
                    c.Label1179,
                    c.Label1174,
                    c.Label1176,
                    {c.Label1162, c.Label1163, c.Label1164},
                    {},
                    {},
                    {c.Label1175, c.Label1176, c.Label1177, c.Label1179, c.Label1180}};
        case 4:
            return {c.ComboBox47,
                    c.ComboBox53,
                    c.CheckBox66,
                    c.ComboBox71,
                    c.CheckBox60,
                    c.RadioGroup9,
                    c.Label429,
                    c.Label418,
                    c.Label187,
                    c.Label180,
                    c.CheckBox36,
                    c.CheckBox42,
                    c.CheckBox30,
                    c.CheckBox48,
                    c.CheckBox88,
                    c.CheckBox54,
                    c.CheckBox78,
                    c.ComboBox65,
                    c.ComboBox84,
                    c.ComboBox101,
                    c.Label204,
                    c.Label1193,
                    c.Label1200,
                    c.Label1192,
                    nullptr,
                    c.Label1196,
                    c.Label1199,
                    c.Label1208,
                    c.Label1207,
                    c.Label1191,
                    c.Label1198,
                    {c.Label1195, c.Label1200, c.Label1201},
                    {},
                    {},
                    {c.Label1197, c.Label1198, c.Label1203, c.Label1207, c.Label1208}};
        default:
            return {c.ComboBox48,
                    c.ComboBox54,
                    c.CheckBox67,
                    c.ComboBox72,
                    c.CheckBox61,
                    c.RadioGroup10,
                    c.Label432,
                    c.Label430,
                    c.Label188,
                    c.Label181,
                    c.CheckBox37,
                    c.CheckBox43,
                    c.CheckBox31,
                    c.CheckBox49,
                    c.CheckBox87,
                    c.CheckBox55,
                    c.CheckBox82,
                    c.ComboBox66,
                    c.ComboBox85,
                    c.ComboBox102,
                    c.Label205,
                    c.Label1226,
                    c.Label1228,
                    c.Label1223,
                    nullptr,
                    c.Label1222,
                    c.Label1221,
                    c.Label1219,
                    c.Label1218,
                    c.Label1213,
                    c.Label1215,
                    {c.Label1227, c.Label1228, c.Label1229},
                    {},
                    {},
                    {c.Label1214, c.Label1215, c.Label1216, c.Label1218, c.Label1219}};
    }
}

// Only setpoints 1 and 2 (n 0 and 1) have PID controls, a resolution summary and PID groups in
// their columns.
bool hasPID(int n) {
    return n < 2;
}

// An empty vector does nothing, which keeps the PID steps harmless for columns without PID labels.
void setVisible(const std::vector<platform::Label*>& labels, bool visible) {
    for (platform::Label* label : labels) label->setVisible(visible);
}

// The selected item's text of a combo ("" with none selected).
QString itemText(const platform::ComboBox* combo) {
    // QStringList::value returns an empty string for an index out of range, so an ItemIndex of -1
    // gives "".
    return combo->Items().value(combo->ItemIndex());
}

// The word supplies only the timer function (bits 0-2), flash (bit 3) and resolution (bit 6);
// mode, PID and activity come from the setpoint state the intake decoded before this case runs.
void showControlWord(TChild& c, int n, const QString& value) {
    const int word = reply::integer(value);
    const WordColumn col = wordColumn(c, n);
    // n comes from installSetpointWordCases (0-5), which keeps it inside the six-entry state
    // arrays.
    const bool active = c.SetpointActive[size_t(n)];
    const bool pid = c.SetpointPID[size_t(n)];
    const int mode = c.SetpointMode[size_t(n)];

    col.mode->setEnabled(active);
    col.mode->setItemIndex(mode);
    // The summary copies the text of the item just selected, so it is empty when SetpointMode is
    // no valid item.
    col.modeSummary->setCaption(itemText(col.mode));

    // Runs before the activation index is set, so the index applies to the item list this call
    // leaves.
    FillActivationItems(col.mode, col.activation);
    col.activation->setEnabled(active && !pid);
    const QString flags = c.CodeTexts[size_t(11 + n)];
    // The low bit of the first character's code picks item 0 or 1: a leading "1" (code 49) gives
    // 1, a leading "2" (code 50) gives 0. An empty cached text gives item 0.
    col.activation->setItemIndex(flags.isEmpty() ? 0 : flags[0].unicode() & 1);

    // On setpoints 1 and 2 the flash box does not depend on the mode; on the others it also needs
    // a mode other than OFF.
    col.flash->setEnabled(hasPID(n) ? active && !pid : active && mode != 0 && !pid);
    col.flash->setChecked((word & 8) != 0);
    // In PID mode on setpoints 1 and 2 the flash summary keeps its previous caption.
    if (!hasPID(n) || !pid) c.ShowOnOff(col.flash, col.flashSummary);

    const TimerFunction& timer = Timers[word & 7];
    col.timer->setEnabled(active && !pid);
    col.timer->setItemIndex(timer.item);
    col.inverted->setChecked(timer.inverted);
    // Reads the activation's enabled state set at 330, so it must stay below that line. Only
    // functions 2-7 let the inversion be changed.
    col.inverted->setEnabled((word & 7) >= 2 && col.activation->Enabled());
    col.makeCaption->setCaption(QLatin1String(timer.makeCaption));
    col.breakCaption->setCaption(QLatin1String(timer.breakCaption));
    col.timerSummary->setCaption(QLatin1String(timer.summary));
    // Bit 6 counts only for functions with a resolution. Example: word 68 (64 + 4) gives function
    // 4, "Repeat", and (68 >> 6) & 1 = 1, so item 1.
    col.resolution->setItemIndex(timer.resolution ? (word >> 6) & 1 : 0);
    col.resolution->setEnabled(timer.resolution && active && !pid);
    if (col.resolutionSummary) col.resolutionSummary->setVisible(timer.resolution);

    // The make and break times show only when the timer is not OFF and activation is enabled.
    const bool timesShown = timer.item != 0 && col.activation->Enabled();
    col.makeTime->setVisible(timesShown);
    col.breakTime->setVisible(timesShown);
    // The summaries copy whatever the time labels hold; this case sets only their visibility,
    // never their captions.
    col.makeSummary->setCaption(col.makeTime->Caption());
    col.breakSummary->setCaption(col.breakTime->Caption());
    col.makeSummary->setVisible(col.makeTime->Visible());
    // Both summaries follow the make time's visibility, which equals the break time's because both
    // were set from timesShown.
    col.breakSummary->setVisible(col.makeTime->Visible());

    // Placed after the index is set at 346, so the caption names the resolution just selected.
    if (col.resolutionSummary) {
        const QStringList items = col.resolution->Items();
        col.resolutionSummary->setCaption(items.value(col.resolution->ItemIndex()));
    }

    // Runs after the single fields, so for labels shared with them (such as the flash summary) the
    // mode decides visibility.
    setVisible(col.modeGroup, mode != 0);
    if (hasPID(n)) {
        // The PID rows show only in PID mode with a mode other than OFF, and their values stay
        // enabled only while the setpoint is active.
        setVisible(col.pidGroup, pid && mode != 0);
        for (platform::Label* label : col.pidValues) label->setEnabled(active && pid);
    }
}

// The trigger bits come from SetpointReset (bit 0 make, bit 1 break, bit 2 level) and the reset
// type from ResetType; only bits 6 (log) and 7 (print) are read from the word itself.
void showResetWord(TChild& c, int n, const QString& value) {
    const int word = reply::integer(value);
    const WordColumn col = wordColumn(c, n);
    const bool active = c.SetpointActive[size_t(n)];
    const bool pid = c.SetpointPID[size_t(n)];
    const int reset = c.SetpointReset[size_t(n)];
    const int type = c.ResetType[size_t(n)];

    for (platform::CheckBox* box : {col.make, col.brk, col.level}) box->setEnabled(active && !pid);
    col.make->setChecked((reset & 1) != 0);
    col.brk->setChecked((reset & 2) != 0);
    col.level->setChecked((reset & 4) != 0);

    // Needs at least one trigger bit. Example: reset 0 disables the destination, the reset mode
    // and constant, print and log, and hides the reset group.
    const bool destination = (reset & 7) != 0 && active && !pid;
    col.destination->setEnabled(destination);
    // Reads the destination's current item, which this case never sets, so it depends on the index
    // the destination combo already holds.
    const bool resetMode = destination && col.destination->ItemIndex() != 0;
    col.resetMode->setEnabled(resetMode);
    // A deliverable without "Reset Constant" combos (the A variants and the base models, whose
    // forms keep them hidden) leaves them out.
    platform::ComboBox* constant =
        c.profile().resetConstantCombos == ResetConstantCombos::Absent ? nullptr : col.resetConstant;
    if (constant) {
        constant->setEnabled(resetMode);
        // The constant combo shows only for reset type 3. Its label takes its place whenever the
        // combo is hidden or absent.
        constant->setVisible(type == 3);
    }
    col.resetConstantLabel->setEnabled(resetMode);
    col.resetConstantLabel->setVisible(!constant || !constant->Visible());

    col.print->setEnabled(destination);
    col.printCopy->setEnabled(destination);
    // Logging also needs ComboBox56 to be enabled, on top of the destination rules.
    const bool logging = destination && c.ComboBox56->Enabled();
    col.log->setEnabled(logging);
    col.logCopy->setEnabled(logging);

    col.log->setChecked((word & 64) != 0);
    col.print->setChecked((word & 128) != 0);
    // The copies mirror the main boxes and are set after them, so they match the bits just read.
    col.logCopy->setChecked(col.log->Checked());
    col.printCopy->setChecked(col.print->Checked());

    // The summaries run after the checks and enables above, so they reflect this word.
    c.ShowOnOff(col.log, col.logSummary);
    c.ShowOnOff(col.print, col.printSummary);
    c.ShowEdgeMode(reset, col.edgeSummary);
    c.ShowResetType(type, col.resetTypeSummary);

    // In PID mode on setpoints 1 and 2, the reset mode is cleared and the timer and edge summaries
    // are forced to "OFF". This overrides the edge caption ShowEdgeMode set at 411 and the timer
    // summary left by the control-word case.
    if (hasPID(n) && pid) {
        col.resetMode->setItemIndex(-1);
        col.timerSummary->setCaption(QStringLiteral("OFF"));
        col.edgeSummary->setCaption(QStringLiteral("OFF"));
    } else {
        // The reset type is used directly as the item index of the reset mode combo.
        col.resetMode->setItemIndex(type);
    }

    // Hidden with no enabled destination, and always hidden in PID mode on setpoints 1 and 2.
    setVisible(col.resetGroup, destination && !(hasPID(n) && pid));
}

}  // namespace

// Registers cases 225-230 for the control words and 807-812 for the reset words, one per setpoint
// 0-5.
void installSetpointWordCases(TChild&, ReplyDispatcher& dispatcher) {
    for (int n = 0; n < 6; ++n) {
        // n is captured by value so each case keeps its own setpoint index after the loop ends. A
        // capture by reference would leave the lambdas pointing at the dead loop variable.
        dispatcher.setCase(225 + n, [n](TChild& c, const QString& v) { showControlWord(c, n, v); });
        dispatcher.setCase(807 + n, [n](TChild& c, const QString& v) { showResetWord(c, n, v); });
    }
}

}  // namespace plugin
