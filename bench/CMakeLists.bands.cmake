gp_bench(bench_bands bands_bench.cpp DEPS gp_filters)
