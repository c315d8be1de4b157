gp_bench(bench_selection selection_bench.cpp DEPS gp_ui_picture)
# The picture window reads the preferences, whose key is named after the program's version block.
gp_version_block(bench_selection)
