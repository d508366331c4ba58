/*
 * Records which register indexes a configuration file fed to the window and, once the file is in,
 * which of the model's settings it lacked. fileLine opens a feed and schedules check for the next
 * event-loop turn; took collects each index taken during the feed, or afterwards clears it from
 * the lacking set; check compares the fed indexes with the settings callback's set and warns once;
 * lacks answers from that set until the next file resets it.
 */
#include "plugin/core/config_file_feed.h"

#include <QTimer>

#include "platform/dialogs.h"

namespace plugin {

ConfigFileFeed::ConfigFileFeed(QObject* context, Settings settings)
    : context_(context), settings_(std::move(settings)) {}

void ConfigFileFeed::took(int index) {
    if (feeding_)
        fed_.insert(index);
    else if (lacking_)
        lacking_->erase(index);
}

void ConfigFileFeed::fileLine() {
    // Later lines of the same file only join the open feed, so check is scheduled once per file.
    if (feeding_) return;
    feeding_ = true;
    fed_.clear();
    // Until check runs, lacks answers false for every index.
    lacking_.reset();
    // The host feeds a whole file within one turn of the event loop.
    if (context_) QTimer::singleShot(0, context_.data(), [this] { check(); });
}

bool ConfigFileFeed::lacks(int index) const {
    return lacking_ && lacking_->count(index) > 0;
}

void ConfigFileFeed::check() {
    feeding_ = false;
    // Without a settings callback the set is empty, so nothing is lacking and no warning shows.
    const std::set<int> settings = settings_ ? settings_() : std::set<int>();
    std::set<int> lacking;
    for (int index : settings)
        if (!fed_.count(index)) lacking.insert(index);
    fed_.clear();
    lacking_ = lacking;
    if (lacking.empty()) return;
    platform::messageBox(
        platform::MsgKind::Warning,
        QStringLiteral("The file lacks %1 of the %2 settings of this meter model (a file of an earlier "
                       "version may lack some).\r\nThe settings it lacks are not downloaded: the meter "
                       "keeps its own.")
            .arg(lacking.size())
            .arg(settings.size()),
        platform::Buttons::OK);
}

std::set<int> indexesRead(const QStringList& readCommands) {
    std::set<int> indexes;
    for (const QString& command : readCommands) {
        if (!command.startsWith(QLatin1String("SR")) || command.size() < 3) continue;
        const QString reg = command.mid(2);
        const QChar first = reg[0];
        if (reg.size() == 1 && first >= QLatin1Char('A') && first <= QLatin1Char('Z')) {
            indexes.insert(first.unicode() - 'A');
            continue;
        }
        bool ok = false;
        const int n = reg.toInt(&ok);
        // "SRB" gives index 1 and "SR5" gives 37; a lower-case or multi-letter register, or a
        // negative number, fails both tests and is skipped.
        if (ok && n >= 0) indexes.insert(n + 32);
    }
    return indexes;
}

}  // namespace plugin
