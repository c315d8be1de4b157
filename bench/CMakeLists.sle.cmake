gp_bench(bench_sle sle_bench.cpp DEPS gp_lib gp_vcl_core)
