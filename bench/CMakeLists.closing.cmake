gp_bench(bench_closing closing_bench.cpp DEPS gp_ui_main Qt6::Widgets)
# The main window reads the preferences, whose key is named after the program's version block.
gp_version_block(bench_closing)
