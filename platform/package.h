#pragma once
// Run-time packages (shared modules) over QLibrary: load by path or bare name, look up an
// entry point by name, unload. A failure gives an error, not a crash.
#include <QString>
#include <memory>

class QLibrary;

namespace platform {

class Package {
  public:
    Package();
    ~Package();  // unloads
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Loads the module; false with errorString() set when it cannot be loaded.
    bool load(const QString& pathOrName);
    bool isLoaded() const;
    // The address of an exported symbol, or null.
    void* resolve(const char* name) const;
    template <class F>
    F lookup(const char* name) const {
        return reinterpret_cast<F>(resolve(name));
    }
    void unload();
    QString fileName() const;
    QString errorString() const { return error_; }

  private:
    std::unique_ptr<QLibrary> lib_;
    QString error_;
};

}  // namespace platform
