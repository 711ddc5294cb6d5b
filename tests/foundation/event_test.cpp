// Events and delegates: subscription order and tokens, errors from handlers, weakly bound handlers,
// and the agility every delegate carries.

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/foundation/delegate.h"
#include "platform/foundation/event.h"
#include "platform/foundation/property_set.h"
#include "tests/foundation/foundation_test_support.h"

namespace foundation_tests {
namespace {

struct IChangedHandler : delegate_interface<IInspectable*, hstring const&> {
    static constexpr guid iid = parse_guid("D9289B8E-3638-4878-9BB6-7FD256351500");

protected:
    ~IChangedHandler() = default;
};

com_ptr<IChangedHandler> logging_handler(std::vector<std::string>& log, std::string name) {
    return make_delegate<IChangedHandler>([&log, name](IInspectable*, hstring const& what) {
        log.push_back(name + ":" + what.to_utf8());
    });
}

// What a listener saw when its handler ran.
struct seen_call {
    IInspectable* sender;
    hstring const* name_address;
    hstring name;
    std::uint32_t count_during_call;
};

class listener : public runtime_class<listener> {
public:
    static constexpr guid iid = parse_guid("7F2FC2E6-7AA5-46D0-B573-32678DA77737");
    static constexpr std::u16string_view class_name = u"Tavolinquester.Tests.Listener";

    void on_changed(IInspectable* sender, hstring const& name) {
        calls_.push_back({sender, &name, name, reference_count(this)});
    }

protected:
    explicit listener(std::vector<seen_call>& calls) : calls_{calls} {}

private:
    std::vector<seen_call>& calls_;
};

class FoundationEvent : public ::testing::Test {
protected:
    void TearDown() override { clear_error_info(); }

    hstring const property{u"Volume"};
    com_ptr<IInspectable> sender = make<PropertySet>();
};

TEST_F(FoundationEvent, HandlersRunInSubscriptionOrderOncePerSubscription) {
    std::vector<std::string> log;
    event<IChangedHandler> changed;
    auto a = logging_handler(log, "a");
    auto b = logging_handler(log, "b");
    changed.add(a);
    changed.add(b);
    changed.add(a);  // subscribed twice: runs twice
    EXPECT_EQ(changed.size(), 3u);

    changed(sender.get(), property);

    EXPECT_EQ(log, (std::vector<std::string>{"a:Volume", "b:Volume", "a:Volume"}));
    EXPECT_THROW(changed.add(nullptr), hresult_invalid_argument);
}

TEST_F(FoundationEvent, TokensRemoveTheHandlerTheyWereGivenFor) {
    std::vector<std::string> log;
    event<IChangedHandler> changed;
    auto a = logging_handler(log, "a");
    event_token first_a = changed.add(a);
    event_token b = changed.add(logging_handler(log, "b"));
    event_token second_a = changed.add(a);
    EXPECT_NE(first_a, b);
    EXPECT_NE(first_a, second_a);

    changed.remove(second_a);  // the same handler's other subscription stays
    changed(sender.get(), property);
    EXPECT_EQ(log, (std::vector<std::string>{"a:Volume", "b:Volume"}));

    log.clear();
    changed.remove(first_a);
    changed.remove(first_a);        // removing twice does nothing more
    changed.remove(event_token{});  // nor does a token never handed out
    changed(sender.get(), property);
    EXPECT_EQ(log, std::vector<std::string>{"b:Volume"});

    changed.remove(b);
    EXPECT_EQ(changed.size(), 0u);
    EXPECT_EQ(reference_count(a.get()), 1u);  // the event let go of it
}

TEST_F(FoundationEvent, AHandlersErrorReachesTheRaiser) {
    struct row {
        char const* what;
        void (*raise)();
        hresult code;
        std::u16string_view message;
    };
    row const rows[] = {
        {"platform error", [] { throw hresult_error{E_ACCESSDENIED, u"The handler refused."}; }, E_ACCESSDENIED,
         u"The handler refused."},
        {"standard error", [] { throw std::invalid_argument{"no such property"}; }, E_INVALIDARG,
         u"no such property"},
    };
    for (auto const& r : rows) {
        SCOPED_TRACE(r.what);
        event<IChangedHandler> changed;
        changed.add(make_delegate<IChangedHandler>([raise = r.raise](IInspectable*, hstring const&) { raise(); }));

        hresult_error error = caught_error([&] { changed(sender.get(), property); });
        EXPECT_EQ(error.code(), r.code);
        EXPECT_EQ(error.message(), r.message);
        EXPECT_EQ(changed.size(), 1u);  // a failing handler stays subscribed
    }
}

TEST_F(FoundationEvent, DisconnectedHandlersAreDroppedAndTheOthersRun) {
    std::vector<std::string> log;
    std::vector<seen_call> calls;
    auto target = make<listener>(calls);

    event<IChangedHandler> changed;
    changed.add(logging_handler(log, "before"));
    changed.add(make_weak_delegate<IChangedHandler>(target.get(), &listener::on_changed));
    changed.add(make_delegate<IChangedHandler>([](IInspectable*, hstring const&) {
        throw hresult_disconnected{u"The page went away."};
    }));
    changed.add(logging_handler(log, "after"));

    changed(sender.get(), property);
    EXPECT_EQ(changed.size(), 3u);  // the one that disconnected itself is gone
    EXPECT_EQ(calls.size(), 1u);

    target = nullptr;
    log.clear();
    EXPECT_NO_THROW(changed(sender.get(), property));
    EXPECT_EQ(log, (std::vector<std::string>{"before:Volume", "after:Volume"}));
    EXPECT_EQ(changed.size(), 2u);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(GetRestrictedErrorInfo(), nullptr);  // the dropped handlers' details were not left behind
}

// ---- weakly bound delegates --------------------------------------------------------------------

using FoundationWeakDelegate = FoundationEvent;

TEST_F(FoundationWeakDelegate, HoldsItsTargetWeakly) {
    std::vector<seen_call> calls;
    auto target = make<listener>(calls);
    auto handler = make_weak_delegate<IChangedHandler>(target.get(), &listener::on_changed);
    EXPECT_EQ(reference_count(target.get()), 1u);

    event<IChangedHandler> changed;
    changed.add(handler);
    EXPECT_EQ(reference_count(target.get()), 1u);
}

TEST_F(FoundationWeakDelegate, CallsTheMemberWithTheArgumentsPassedAndReleasesItAfterwards) {
    std::vector<seen_call> calls;
    auto target = make<listener>(calls);
    auto handler = make_weak_delegate<IChangedHandler>(target.get(), &listener::on_changed);

    EXPECT_EQ(handler->Invoke(sender.get(), property), S_OK);

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].sender, sender.get());
    EXPECT_EQ(calls[0].name_address, &property);  // the very object, not a copy
    EXPECT_EQ(calls[0].name, u"Volume");
    EXPECT_EQ(calls[0].count_during_call, 2u);    // held strongly while the member runs
    EXPECT_EQ(reference_count(target.get()), 1u);  // and let go afterwards

    // Through an event the same holds.
    event<IChangedHandler> changed;
    changed.add(handler);
    changed(sender.get(), property);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].name_address, &property);
    EXPECT_EQ(reference_count(target.get()), 1u);
}

TEST_F(FoundationWeakDelegate, AfterTheTargetIsGoneInvokeRunsNothingAndAnswersDisconnected) {
    std::vector<seen_call> calls;
    auto target = make<listener>(calls);
    auto handler = make_weak_delegate<IChangedHandler>(target.get(), &listener::on_changed);
    target = nullptr;

    EXPECT_EQ(handler->Invoke(sender.get(), property), RPC_E_DISCONNECTED);
    EXPECT_TRUE(calls.empty());
    EXPECT_THROW(check_hresult(handler->Invoke(sender.get(), property)), hresult_disconnected);
    EXPECT_TRUE(calls.empty());
}

// ---- agility -----------------------------------------------------------------------------------

class FoundationDelegateAgility : public ::testing::Test {
protected:
    com_ptr<IChangedHandler> handler = make_delegate<IChangedHandler>([](IInspectable*, hstring const&) {});
};

TEST_F(FoundationDelegateAgility, AnswersTheAgileObjectQuery) {
    void* agile = nullptr;
    ASSERT_EQ(handler->QueryInterface(IAgileObject::iid, &agile), S_OK);
    static_cast<IAgileObject*>(agile)->Release();

    std::vector<guid> iids;
    ASSERT_EQ(handler->GetIids(&iids), S_OK);
    EXPECT_EQ(iids, (std::vector<guid>{IChangedHandler::iid, IAgileObject::iid}));
}

TEST_F(FoundationDelegateAgility, CreatesItsMarshallerOnceWhenFirstAskedForIt) {
    std::size_t const before = free_threaded_marshaler::created_count();
    EXPECT_TRUE(handler.try_as<IAgileObject>());
    EXPECT_EQ(free_threaded_marshaler::created_count(), before);  // not before it is asked for

    auto first = handler.as<IMarshal>();
    auto second = handler.as<IMarshal>();
    EXPECT_EQ(free_threaded_marshaler::created_count(), before + 1);
    EXPECT_EQ(first, second);
}

TEST_F(FoundationDelegateAgility, MarshallerForwardsIdentityAndCountToTheDelegate) {
    auto marshal = handler.as<IMarshal>();
    auto identity = handler.as<IInspectable>();

    EXPECT_EQ(marshal.as<IInspectable>(), identity);
    EXPECT_TRUE(same_object(marshal.as<IChangedHandler>().get(), handler.get()));
    hstring name;
    ASSERT_EQ(marshal->GetRuntimeClassName(&name), S_OK);
    EXPECT_EQ(name, u"Windows.Foundation.Delegate");

    std::uint32_t const count = reference_count(handler.get());
    EXPECT_EQ(reference_count(marshal.get()), count);
    EXPECT_EQ(marshal->AddRef(), count + 1);
    EXPECT_EQ(reference_count(handler.get()), count + 1);
    EXPECT_EQ(marshal->Release(), count);
}

// Waits for `ready` by spinning, so that the waiter moves the moment it may; yields after a while, so
// that a waiter sharing its core with the thread it waits for lets that one run.
template <typename Ready>
void spin_until(Ready const& ready) {
    for (int spins = 0; !ready(); ++spins)
        if (spins >= 20000) std::this_thread::yield();
}

// Two threads asking a fresh delegate for its marshaller at the same moment get the same one. The
// worker stays up for all rounds; in each, both threads wait for one agreed instant on the steady clock
// and then ask at once, which brings the two requests far closer together than one thread reacting to
// the other could.
TEST_F(FoundationDelegateAgility, ConcurrentFirstRequestsShareOneMarshaller) {
    using clock = std::chrono::steady_clock;
    constexpr int kRounds = 500;
    constexpr auto kLead = std::chrono::microseconds{20};
    std::atomic<int> started{-1}, answered{-1};
    IChangedHandler* current = nullptr;  // published through `started`
    clock::time_point ask_at;            // likewise
    void* from_worker = nullptr;         // published through `answered`
    std::thread worker{[&] {
        for (int round = 0; round < kRounds; ++round) {
            spin_until([&] { return started.load(std::memory_order_acquire) == round; });
            spin_until([&] { return clock::now() >= ask_at; });
            (void)current->QueryInterface(IMarshal::iid, &from_worker);
            answered.store(round, std::memory_order_release);
        }
    }};

    int different = 0, missing = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto fresh = make_delegate<IChangedHandler>([](IInspectable*, hstring const&) {});
        current = fresh.get();
        ask_at = clock::now() + kLead;
        started.store(round, std::memory_order_release);
        spin_until([&] { return clock::now() >= ask_at; });
        void* from_main = nullptr;
        (void)fresh->QueryInterface(IMarshal::iid, &from_main);
        spin_until([&] { return answered.load(std::memory_order_acquire) == round; });

        if (!from_main || !from_worker) ++missing;
        if (from_main != from_worker) ++different;
        if (from_main) static_cast<IMarshal*>(from_main)->Release();
        if (from_worker) static_cast<IMarshal*>(from_worker)->Release();
    }
    worker.join();
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(different, 0) << "rounds in which the two threads got different marshallers";
}

}  // namespace
}  // namespace foundation_tests
