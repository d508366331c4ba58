#pragma once
// The About box: the maker's contact lines, the release text from the settings store and
// the file versions of Utility and of the loaded plug-in. A click anywhere, Escape or Enter
// closes it.
#include <QString>

#include "platform/controls.h"
#include "platform/form.h"

namespace host {

class TMainFrame;

class TForm2 : public platform::Form {
  public:
    explicit TForm2(TMainFrame& mainFrame);

    platform::Image* Image1 = nullptr;
    platform::Memo* Memo1 = nullptr;

    void CloseAbout(platform::Component* Sender);
    void FormShow(platform::Component* Sender);
    // The file version text of one of our program files ("" when it carries none).
    static QString VersionInfo(const QString& FileName);

    // The client area of the box.
    static constexpr int ClientWidth = 405;
    static constexpr int ClientHeight = 369;

  private:
    TMainFrame& mainFrame_;
};

}  // namespace host
