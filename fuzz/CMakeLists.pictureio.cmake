gp_fuzz(fuzz_pictureio pictureio_fuzz.cpp DEPS gp_picture)
