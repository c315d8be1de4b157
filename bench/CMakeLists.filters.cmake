gp_bench(bench_filters filters_bench.cpp DEPS gp_filters)
