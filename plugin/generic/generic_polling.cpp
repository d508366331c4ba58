// The generic window's live values and meter clock: the Display page polls the ticked live
// values twice a second while the meter is live; the "Calibration" page shows the PC's time,
// reads the meter clock twice a second and sets it from the PC's clock on request.
#include <QDate>
#include <QTime>

#include "platform/convert.h"
#include "plugin/generic/generic_child.h"

namespace generic {

using platform::Component;

void TChild::PollEnable(Component*) {
    Timer1->setEnabled(true);
}

// One poll cycle: every tick follows the host's live flag (no backlog test).
void TChild::PollMeter(Component*) {
    Timer1->setEnabled(meterLive());
    const struct {
        platform::CheckBox* box;
        const char* read;
        platform::Label* label;
    } values[] = {
        {CheckBox7, "SR2", Label107},   {CheckBox8, "SR3", Label108},   {CheckBox9, "SR4", Label111},
        {CheckBox10, "SR5", Label112},  {CheckBox12, "SR39", Label113}, {CheckBox13, "SR40", Label114},
        {CheckBox14, "SR16", Label115}, {CheckBox15, "SR17", Label116}, {CheckBox1, "SR12", Label20},
        {CheckBox3, "SR13", Label21},
    };
    for (const auto& v : values) {
        if (v.box->Checked())
            SendCommand(QLatin1String(v.read));
        else
            v.label->setCaption(QStringLiteral("-----"));
    }
    SendCommand(QStringLiteral("SR163"));
    SendCommand(QStringLiteral("SR152"));
}

void TChild::GetTime(Component*) {
    Label270->setCaption(platform::formatDateTime(QStringLiteral("hh:nn:ss dddd, d mmm yyyy"), Now()));
    if (meterLive()) SendCommand(QStringLiteral("SR213"));
}

void TChild::StopClock(Component*) {
    Timer2->setEnabled(false);
}

void TChild::ChangePage(Component*) {
    switch (PageControl1->ActivePageIndex()) {
        case 0:
            Timer1->setEnabled(meterLive());
            Timer2->setEnabled(false);
            break;
        case ClockPage:
            Timer1->setEnabled(false);
            Timer2->setEnabled(true);
            if (meterLive())
                for (int r = 213; r <= 219; ++r) SendCommand(QStringLiteral("SR%1").arg(r));
            break;
        default:
            Timer1->setEnabled(false);
            Timer2->setEnabled(false);
            break;
    }
}

QStringList TChild::ClockCommands() const {
    const QDateTime now = Now();
    const QDate date = now.date();
    const QTime time = now.time();
    // Sunday is day 1 of the meter's week.
    const int weekday = date.dayOfWeek() % 7 + 1;
    const int values[] = {time.second(), time.minute(), time.hour(),      weekday,
                          date.day(),    date.month(),  date.year() % 100};
    QStringList commands;
    for (int i = 0; i < 7; ++i) commands << QStringLiteral("SW%1,%2").arg(213 + i).arg(values[i]);
    for (int r = 213; r <= 219; ++r) commands << QStringLiteral("SR%1").arg(r);
    return commands;
}

void TChild::SetClock(Component*) {
    for (const QString& command : ClockCommands()) SendCommand(command);
}

}  // namespace generic
