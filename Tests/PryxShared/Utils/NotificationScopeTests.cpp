#include "PryxShared/Utils/Broadcaster.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace pz::Utils;

namespace
{
enum class EBatchHint : int32_t { Change = 0, Open = 1, Close = 2, InnerOpen = 3, InnerClose = 4 };

class Model : public Broadcaster<EBatchHint>
{
};

class HintLog : public Listener<EBatchHint>
{
public:
    std::vector<EBatchHint> hints;

private:
    void onNotification(const Notification<EBatchHint>& n) override { hints.push_back(n.hint); }
};

using E = EBatchHint;
} // namespace

TEST(NotificationScope, ListenersHearOnlyTheOutermostOpeningAndClosing)
{
    struct Case
    {
        const char* name;
        void (*batch)(Model&);
        std::vector<EBatchHint> expected;
    };
    const Case cases[] = {
        { "one scope drops the changes inside it",
          [](Model& m)
          {
              auto scope = m.BeginNotificationScope(E::Open, E::Close);
              m.Broadcast(E::Change);
              m.BroadcastBlocking(E::Change);
          },
          { E::Open, E::Close } },
        { "nested scopes",
          [](Model& m)
          {
              auto outer = m.BeginNotificationScope(E::Open, E::Close);
              {
                  auto inner = m.BeginNotificationScope(E::InnerOpen, E::InnerClose);
                  m.Broadcast(E::Change);
              }
              m.Broadcast(E::Change);
          },
          { E::Open, E::Close } },
        { "scope inside a suspension is silent",
          [](Model& m)
          {
              NotificationSuspender quiet(m);
              auto scope = m.BeginNotificationScope(E::Open, E::Close);
          },
          {} },
        { "scope ended early by reset",
          [](Model& m)
          {
              auto scope = m.BeginNotificationScope(E::Open, E::Close);
              scope.reset();
              m.Broadcast(E::Change);
          },
          { E::Open, E::Close, E::Change } },
        { "scope ended by an exception",
          [](Model& m)
          {
              try
              {
                  auto scope = m.BeginNotificationScope(E::Open, E::Close);
                  throw std::runtime_error("step failed");
              }
              catch (const std::runtime_error&)
              {
              }
              m.Broadcast(E::Change);
          },
          { E::Open, E::Close, E::Change } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Model model;
        HintLog log;
        log.StartListening(&model);
        c.batch(model);
        EXPECT_EQ(log.hints, c.expected);
        EXPECT_EQ(model.GetSuspendCount(), 0);
    }
}

TEST(NotificationScope, SuspensionOnOneThreadSilencesBroadcastsFromAnother)
{
    Model model;
    HintLog log;
    log.StartListening(&model);
    {
        auto scope = model.BeginNotificationScope(E::Open, E::Close);
        std::thread([&] { model.Broadcast(E::Change); }).join();
    }
    EXPECT_EQ(log.hints, (std::vector<EBatchHint> { E::Open, E::Close }));
}
