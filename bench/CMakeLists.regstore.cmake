gp_bench(bench_regstore regstore_bench.cpp DEPS gp_win32)
