gp_bench(bench_dialogs dialogs_bench.cpp DEPS gp_ui_main gp_ui_adjust Qt6::Widgets)
