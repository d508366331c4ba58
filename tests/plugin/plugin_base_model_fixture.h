#pragma once
// A base-model window: the CedarB form with the base-model code line, the base models'
// initial read and their fixed register image of 700 shown rows.
#include "plugin_fixture.h"

namespace plugintest {

inline const plugin::ModelProfile& baseModelProfile() {
    static const plugin::ModelProfile profile = [] {
        plugin::ModelProfile p = cedarBProfile();
        p.codeLine = plugin::CodeLineKind::BaseModel;
        p.dataTableGrows = false;
        p.brightnessGuarded = false;
        plugin::ReadRange letters;
        letters.letters = true;
        letters.from = 0;
        letters.to = 23;
        plugin::ReadRange numbers;
        numbers.from = 1;
        numbers.to = 799;
        numbers.skip = {722, 727};
        p.initialRead = {letters, numbers};
        return p;
    }();
    return profile;
}

constexpr int BaseModelImageRows = 700;

class BaseModelTest : public ChildTest {
  protected:
    void SetUp() override { openBaseModel(); }

    void openBaseModel(bool keepInitialRead = false) {
        open(baseModelProfile(), keepInitialRead);
        child->StringGrid1->setRowCount(BaseModelImageRows);
    }

    // Records every line the reply queue receives from now on (the intake's lines as the
    // dispatcher is handed them), keeping the queue's own event.
    void recordQueue() {
        auto previous = child->ReplyQueue->OnChange;
        lines_ = std::make_shared<QStringList>();
        int seen = child->ReplyQueue->Count();
        auto lines = lines_;
        child->ReplyQueue->OnChange = [previous, lines, seen](platform::StringList* sender) mutable {
            if (sender->Count() > seen) lines->append(sender->Strings(sender->Count() - 1));
            seen = sender->Count();
            if (previous) previous(sender);
            seen = sender->Count();
        };
    }
    QStringList recorded() const { return lines_ ? *lines_ : QStringList(); }

  private:
    std::shared_ptr<QStringList> lines_;
};

class OfflineBaseModelTest : public BaseModelTest {
  protected:
    void SetUp() override {
        host.portOpen = false;
        host.live = false;
        BaseModelTest::SetUp();
    }
    void loadFile(const QStringList& lines) {
        for (const QString& l : lines) receive(l);
        completeRead();
    }
};

}  // namespace plugintest
