# The two entry points of the README, each installing what is missing first:
#   make run   builds the program folder dist/ and starts Zelmo
#   make test  builds and runs every test (also under ASan/UBSan, and the
#              Windows program cross-built with mingw-w64 under Wine)
# make build only builds dist/, the installer dist/installer/zelmo_setup
# included (make dist names just that); make format formats the C++ sources
# and the page (make test checks it); make lint runs clang-tidy over src/
# (minutes).
.PHONY: deps build dist run test test-asan windows test-windows format lint clean

deps:
	@bash scripts/install-deps.sh

build:
	@bash scripts/build-page.sh
	@cmake --preset default >/dev/null
	@cmake --build --preset default

# The one self-unpacking installer file that carries the program folder.
dist: deps build
	@echo "dist/installer/zelmo_setup"

run: deps build
	./dist/zelmo_app

test: deps build
	ctest --preset default
	$(MAKE) --no-print-directory test-windows
	$(MAKE) --no-print-directory test-asan

test-asan:
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan
	ctest --preset asan

# The Windows program build/windows/dist/zelmo_app.exe and its tests, built
# with mingw-w64 against the libraries windows-deps.sh prepares once.
windows: deps
	@bash scripts/build-page.sh
	@bash scripts/windows-deps.sh build/windows-deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows

WINEPREFIX_DIR = $(CURDIR)/build/windows/wine
test-windows: windows
	@bash scripts/wine-start.sh $(WINEPREFIX_DIR)
	@ctest --preset windows; status=$$?; bash scripts/wine-stop.sh $(WINEPREFIX_DIR); exit $$status

# Prettier comes from the page's npm packages, which build-page.sh installs.
format: deps
	@bash scripts/build-page.sh >/dev/null
	@bash scripts/format.sh

lint: deps
	@cmake --preset default >/dev/null
	@bash scripts/lint.sh

clean:
	rm -rf build dist/zelmo_app dist/_internal
