// Type questions as the XAML framework repeats them while it loads markup: a repeated question costs
// one map lookup and one weak-reference resolve; a table lookup compares at most one name.
#include <benchmark/benchmark.h>

#include "platform/foundation/process.h"
#include "xaml-metadata/xaml_type_info_provider.h"

namespace {

using namespace XamlTypeInfo::InfoProvider;

void ResolveRepeated(benchmark::State& state, char16_t const* name) {
    auto provider = make<XamlTypeInfoProvider>();
    hstring const question{name};
    auto held = provider->ResolveTypeByName(question);  // the framework holds the answer meanwhile
    for (auto _ : state) benchmark::DoNotOptimize(provider->ResolveTypeByName(question));
    state.SetLabel("ns per lookup");
}
BENCHMARK_CAPTURE(ResolveRepeated, page, u"Tavolinquester.MainPage");
BENCHMARK_CAPTURE(ResolveRepeated, page_base, u"Windows.UI.Xaml.Controls.Page");
BENCHMARK_CAPTURE(ResolveRepeated, unknown, u"Tavolinquester.NoSuchPage");

void FindRecord(benchmark::State& state, char16_t const* name) {
    hstring const question{name};
    for (auto _ : state) benchmark::DoNotOptimize(FindTypeRecord(question));
    state.SetLabel("ns per lookup");
}
BENCHMARK_CAPTURE(FindRecord, page, u"Tavolinquester.MainPage");
BENCHMARK_CAPTURE(FindRecord, user_control, u"Windows.UI.Xaml.Controls.UserControl");
BENCHMARK_CAPTURE(FindRecord, unknown_same_length, u"Tavolinquester.MainPagf");
BENCHMARK_CAPTURE(FindRecord, too_long, u"Windows.UI.Xaml.Controls.UserControl.Longer");

}  // namespace

BENCHMARK_MAIN();
