gp_bench(bench_matching matching_bench.cpp DEPS gp_ui_main)
# The picture window reads the preferences, whose key is named after the program's version block.
gp_version_block(bench_matching)
