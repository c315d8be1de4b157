gp_bench(bench_bitmap bitmap_bench.cpp DEPS gp_vcl_core)
