gp_bench(bench_adjust adjust_bench.cpp DEPS gp_picture)
