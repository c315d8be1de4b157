gp_bench(bench_geometry geometry_bench.cpp DEPS gp_filters)
