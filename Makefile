# The two entry points of the README, each installing what is missing first:
#   make run   builds the program folder dist/ and starts Zelmo
#   make test  builds and runs every test (also under ASan/UBSan, and the
#              Windows platform files through mingw-w64)
# make build only builds dist/; make format formats the C++ sources and the
# page (make test checks it); make lint runs clang-tidy over src/ (minutes).
.PHONY: deps build run test test-asan format lint clean

deps:
	@bash scripts/install-deps.sh

build:
	@bash scripts/build-page.sh
	@cmake --preset default >/dev/null
	@cmake --build --preset default

run: deps build
	./dist/zelmo_app

test: deps build
	ctest --preset default
	$(MAKE) --no-print-directory test-asan

test-asan:
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	ctest --preset asan

# Prettier comes from the page's npm packages, which build-page.sh installs.
format: deps
	@bash scripts/build-page.sh >/dev/null
	@bash scripts/format.sh

lint: deps
	@cmake --preset default >/dev/null
	@bash scripts/lint.sh

clean:
	rm -rf build dist/zelmo_app dist/_internal
