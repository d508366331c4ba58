#pragma once
// What a configuration file gave a window. The host feeds a configuration file to the window
// line by line, as received lines, with its port closed. A file cut short, or one written by
// an earlier version, may lack some of the model's settings: once the host has fed the whole
// file (the next turn of the event loop) the window says in one warning how many it lacks,
// and a download afterwards leaves those registers alone, so that the meter keeps its own
// values instead of getting empty ones.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <set>

namespace plugin {

class ConfigFileFeed {
  public:
    // The register indexes of the model's settings: what its start-up read reads and a
    // configuration download writes.
    using Settings = std::function<std::set<int>()>;

    // context: the window's widget, whose end cancels a check still to run.
    ConfigFileFeed(QObject* context, Settings settings);

    // Every line the intake takes, by its register-image index (-1: a notes line).
    void took(int index);
    // A line fed from a configuration file; called before the intake takes it. The first of
    // a file starts the check that runs once the whole file is in.
    void fileLine();
    // Whether the configuration file the window holds lacked this setting and nothing has
    // given it a value since (a reply, the user's write answered offline).
    bool lacks(int index) const;

  private:
    void check();

    QPointer<QObject> context_;
    Settings settings_;
    bool feeding_ = false;
    std::set<int> fed_;
    std::optional<std::set<int>> lacking_;
};

// The register-image indexes that a list of read commands ("SR<register>") reads: a letter
// register A-Z is index 0-25, a numeric register n is index n + 32.
std::set<int> indexesRead(const QStringList& readCommands);

}  // namespace plugin
