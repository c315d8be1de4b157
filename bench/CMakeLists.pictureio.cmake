gp_bench(bench_pictureio pictureio_bench.cpp DEPS gp_picture)
