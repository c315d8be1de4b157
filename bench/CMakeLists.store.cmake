gp_bench(bench_store store_bench.cpp DEPS gp_picture)
