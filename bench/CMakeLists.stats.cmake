gp_bench(bench_stats stats_bench.cpp DEPS gp_picture)
