# Cross-builds, once, the libraries that content search, the FAQ store and
# Excel reading need on Windows, from Debian's source packages, as static
# libraries into $prefix:
#   PCRE2 10.42    8- and 16-bit libraries, JIT and Unicode on
#   expat 2.5.0    parameter entities (XML_DTD) and namespaces on
#   libzip 1.7.3   deflate through the mingw zlib; no other codecs, no crypto
#   SQLite 3.40.1  its one-file source made on this machine (needs tclsh),
#                  compiled here: thread-safe, FTS5, JSON
#   libxlsxwriter 1.1.4  the list export's workbooks; its own minizip over
#                  the mingw zlib
#   libarchive 3.6.2  the installer's bundle: tar and gzip through the mingw
#                  zlib only, no tools, no other codecs or crypto
# then compiles a small program against each of the first four and runs it
# under Wine, so a library that does not link or work shows here, before a
# feature needs it (the workbook library is tried by the export's own tests,
# which write workbooks under Wine).
# Sourced by scripts/windows-deps.sh: it uses that script's folders ($out,
# $prefix, $src), debian_source, cmake_build and the stamps.
# shellcheck shell=bash disable=SC2154  # those variables are the caller's

# Two jobs at most: the machines that run this have two cores.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}
mingw_cc=x86_64-w64-mingw32-gcc-posix
mingw_ar=x86_64-w64-mingw32-ar

if ! stamp pcre2; then
  debian_source pcre2=10.42-1
  cmake_build "$src/pcre2" pcre2 -DBUILD_STATIC_LIBS=ON \
    -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=ON -DPCRE2_BUILD_PCRE2_32=OFF \
    -DPCRE2_SUPPORT_JIT=ON -DPCRE2_SUPPORT_UNICODE=ON \
    -DPCRE2_BUILD_TESTS=OFF -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_SHOW_REPORT=OFF
  done_with pcre2
fi

if ! stamp expat; then
  debian_source expat=2.5.0-1+deb12u2
  # Debian's security fixes test `#if XML_DTD == 1`, but expat's CMake
  # configuration header defines XML_DTD empty. So the header leaves it out
  # (EXPAT_DTD=OFF) and the compiler defines it as 1 for every source file.
  cmake_build "$src/expat/expat" expat -DEXPAT_SHARED_LIBS=OFF \
    -DEXPAT_DTD=OFF -DCMAKE_C_FLAGS=-DXML_DTD=1 -DEXPAT_NS=ON \
    -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
    -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF
  done_with expat
fi

if ! stamp libzip; then
  debian_source libzip=1.7.3-1
  cmake_build "$src/libzip" libzip -Wno-dev \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  done_with libzip
fi

if ! stamp sqlite3; then
  debian_source sqlite3=3.40.1-2+deb12u2
  # The package is SQLite's whole source tree: its own build, configured for
  # this machine, generates the one-file source (sqlite3.c) that the mingw
  # compiler then builds alone. JSON is built in since 3.38.
  gen=$out/build-sqlite3
  rm -rf "$gen" && mkdir -p "$gen"
  if ! (cd "$gen" && "$src/sqlite3/configure" --disable-tcl --disable-readline &&
    make -j2 sqlite3.c) >"$gen/make.log" 2>&1; then
    tail -n 30 "$gen/make.log" >&2
    echo "windows-deps: SQLite's one-file source could not be made (see $gen/make.log)" >&2
    exit 1
  fi
  "$mingw_cc" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_FTS5 \
    -c "$gen/sqlite3.c" -o "$gen/sqlite3.o"
  rm -f "$prefix/lib/libsqlite3.a"
  "$mingw_ar" rcs "$prefix/lib/libsqlite3.a" "$gen/sqlite3.o"
  cp "$gen/sqlite3.h" "$gen/sqlite3ext.h" "$prefix/include/"
  done_with sqlite3
fi

if ! stamp libxlsxwriter; then
  debian_source libxlsxwriter=1.1.4-2
  # The minizip it carries, not a system one: mingw has only zlib. Its
  # temporary files go through tmpfileplus to the user's TEMP folder, since
  # the C library's tmpfile() wants the root of drive C: on Windows.
  cmake_build "$src/libxlsxwriter" libxlsxwriter -Wno-dev \
    -DUSE_SYSTEM_MINIZIP=OFF -DUSE_STANDARD_TMPFILE=OFF -DUSE_OPENSSL_MD5=OFF \
    -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF
  done_with libxlsxwriter
fi

if ! stamp libarchive; then
  debian_source libarchive=3.6.2-1+deb12u4
  # The static zlib, named outright: libarchive would otherwise take the DLL's
  # import library and call zlib through DLL imports.
  cmake_build "$src/libarchive" libarchive -Wno-dev \
    -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_TEST=OFF -DENABLE_COVERAGE=OFF \
    -DENABLE_ZLIB=ON -DENABLE_BZip2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_LZ4=OFF \
    -DENABLE_LZO=OFF -DENABLE_LIBB2=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF \
    -DENABLE_PCREPOSIX=OFF -DENABLE_LIBGCC=OFF -DENABLE_CNG=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_ICONV=OFF -DENABLE_ACL=OFF \
    -DENABLE_XATTR=OFF -DENABLE_WERROR=OFF -DPOSIX_REGEX_LIB=NONE \
    -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a
  done_with libarchive
fi

if ! stamp source-libs-check; then
  check=$out/check
  rm -rf "$check" && mkdir -p "$check"

  cat >"$check/pcre2.c" <<'EOF'
/* PCRE2: a JIT-compiled UTF-8 match with a capture, a caseless full-width
   match through the Unicode tables, and a UTF-16 script property match. */
#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>
#include <stdio.h>
#include <string.h>
#include <uchar.h>

static int fail(const char *what) {
  printf("PCRE2: %s\n", what);
  return 1;
}

int main(void) {
  uint32_t jit = 0;
  if (pcre2_config_8(PCRE2_CONFIG_JIT, &jit) < 0 || jit != 1) return fail("no JIT");
  int error;
  PCRE2_SIZE offset;
  const char *subject = "売上報告書_2024年度.xlsx";
  pcre2_code_8 *re = pcre2_compile_8((PCRE2_SPTR8) "報告書_(\\d{4})年度", PCRE2_ZERO_TERMINATED,
                                     PCRE2_UTF | PCRE2_UCP, &error, &offset, NULL);
  if (re == NULL) return fail("compile");
  if (pcre2_jit_compile_8(re, PCRE2_JIT_COMPLETE) != 0) return fail("JIT compile");
  pcre2_match_data_8 *data = pcre2_match_data_create_from_pattern_8(re, NULL);
  int rc = pcre2_jit_match_8(re, (PCRE2_SPTR8)subject, strlen(subject), 0, 0, data, NULL);
  PCRE2_SIZE *ov = pcre2_get_ovector_pointer_8(data);
  if (rc != 2 || ov[0] != strlen("売上") || ov[3] - ov[2] != 4 ||
      memcmp(subject + ov[2], "2024", 4) != 0)
    return fail("UTF-8 match with JIT");
  pcre2_match_data_free_8(data);
  pcre2_code_free_8(re);

  const char *wide = "ＺＥＬＭＯの設定";
  re = pcre2_compile_8((PCRE2_SPTR8) "ｚｅｌｍｏ", PCRE2_ZERO_TERMINATED,
                       PCRE2_UTF | PCRE2_CASELESS, &error, &offset, NULL);
  if (re == NULL || pcre2_jit_compile_8(re, PCRE2_JIT_COMPLETE) != 0) return fail("caseless");
  data = pcre2_match_data_create_from_pattern_8(re, NULL);
  if (pcre2_match_8(re, (PCRE2_SPTR8)wide, strlen(wide), 0, 0, data, NULL) != 1)
    return fail("caseless full-width match");
  pcre2_match_data_free_8(data);
  pcre2_code_free_8(re);

  const char16_t *name = u"資料フォルダ.txt";
  pcre2_code_16 *re16 = pcre2_compile_16((PCRE2_SPTR16)u"\\p{Katakana}+", PCRE2_ZERO_TERMINATED,
                                         PCRE2_UTF, &error, &offset, NULL);
  if (re16 == NULL || pcre2_jit_compile_16(re16, PCRE2_JIT_COMPLETE) != 0)
    return fail("UTF-16 compile");
  pcre2_match_data_16 *data16 = pcre2_match_data_create_from_pattern_16(re16, NULL);
  rc = pcre2_match_16(re16, (PCRE2_SPTR16)name, PCRE2_ZERO_TERMINATED, 0, 0, data16, NULL);
  PCRE2_SIZE *ov16 = pcre2_get_ovector_pointer_16(data16);
  if (rc != 1 || ov16[0] != 2 || ov16[1] != 6) return fail("UTF-16 match");
  pcre2_match_data_free_16(data16);
  pcre2_code_free_16(re16);

  printf("PCRE2 %d.%d: ok\n", PCRE2_MAJOR, PCRE2_MINOR);
  return 0;
}
EOF

  cat >"$check/expat.c" <<'EOF'
/* expat: a UTF-8 document with Japanese text parsed in two pieces, and
   parameter entity parsing, which only a library built with XML_DTD has. */
#include <expat.h>
#include <stdio.h>
#include <string.h>

typedef struct {
  int elements;
  int in_text;
  char text[64];
} Parsed;

static void XMLCALL on_start(void *user, const XML_Char *name, const XML_Char **attributes) {
  Parsed *parsed = user;
  (void)attributes;
  parsed->elements++;
  parsed->in_text = strcmp(name, "t") == 0;
}

static void XMLCALL on_end(void *user, const XML_Char *name) {
  (void)name;
  ((Parsed *)user)->in_text = 0;
}

static void XMLCALL on_text(void *user, const XML_Char *text, int length) {
  Parsed *parsed = user;
  size_t used = strlen(parsed->text);
  if (parsed->in_text && used + (size_t)length < sizeof parsed->text)
    memcpy(parsed->text + used, text, (size_t)length);
}

int main(void) {
  const char *xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<sst count=\"2\"><si><t>売上</t></si><si><t>報告書</t></si></sst>";
  Parsed parsed = {0};
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (parser == NULL) return 1;
  if (!XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_UNLESS_STANDALONE)) {
    printf("expat: built without XML_DTD\n");
    return 1;
  }
  XML_SetUserData(parser, &parsed);
  XML_SetElementHandler(parser, on_start, on_end);
  XML_SetCharacterDataHandler(parser, on_text);
  /* Split inside a multi-byte character: the parser must join the pieces. */
  size_t half = strlen(xml) - 20;
  if (XML_Parse(parser, xml, (int)half, 0) != XML_STATUS_OK ||
      XML_Parse(parser, xml + half, (int)(strlen(xml) - half), 1) != XML_STATUS_OK) {
    printf("expat: %s\n", XML_ErrorString(XML_GetErrorCode(parser)));
    return 1;
  }
  XML_ParserFree(parser);
  if (parsed.elements != 5 || strcmp(parsed.text, "売上報告書") != 0) {
    printf("expat: read %d elements, text \"%s\"\n", parsed.elements, parsed.text);
    return 1;
  }
  printf("%s: ok\n", XML_ExpatVersion());
  return 0;
}
EOF

  cat >"$check/libzip.c" <<'EOF'
/* libzip: a real file written with a deflated entry named in UTF-8, then
   opened again and read back. */
#include <stdio.h>
#include <string.h>
#include <zip.h>

static int fail(const char *what) {
  printf("libzip: %s\n", what);
  return 1;
}

int main(void) {
  static char body[4096];
  const char *line = "月次の売上報告書。\n";
  for (size_t i = 0; i + strlen(line) < sizeof body; i += strlen(line))
    memcpy(body + i, line, strlen(line));
  size_t size = strlen(body);
  const char *path = "check.zip", *entry = "資料/報告書.txt";
  int error = 0;
  zip_t *archive = zip_open(path, ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == NULL) return fail("create");
  zip_source_t *source = zip_source_buffer(archive, body, size, 0);
  if (source == NULL || zip_file_add(archive, entry, source, ZIP_FL_ENC_UTF_8) < 0)
    return fail("add");
  if (zip_close(archive) != 0) return fail("write");

  archive = zip_open(path, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (archive == NULL || zip_get_num_entries(archive, 0) != 1) return fail("reopen");
  zip_stat_t stat;
  if (zip_stat(archive, entry, 0, &stat) != 0 || stat.size != size ||
      stat.comp_method != ZIP_CM_DEFLATE || stat.comp_size >= size)
    return fail("entry not deflated");
  static char back[sizeof body];
  zip_file_t *file = zip_fopen(archive, entry, 0);
  if (file == NULL || zip_fread(file, back, sizeof back) != (zip_int64_t)size ||
      memcmp(back, body, size) != 0)
    return fail("read back");
  zip_fclose(file);
  zip_close(archive);
  if (remove(path) != 0) return fail("remove");
  printf("libzip %s: ok\n", zip_libzip_version());
  return 0;
}
EOF

  cat >"$check/sqlite3.c" <<'EOF'
/* SQLite: thread-safe, a full-text (FTS5 trigram) search in Japanese text,
   and the JSON functions, in a database in memory. */
#include <sqlite3.h>
#include <stdio.h>
#include <string.h>

static int fail(sqlite3 *db, const char *what) {
  printf("SQLite: %s: %s\n", what, db ? sqlite3_errmsg(db) : "");
  return 1;
}

/* The single text answer of a query, into out. */
static int answer(sqlite3 *db, const char *sql, char *out, size_t size) {
  sqlite3_stmt *stmt;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, NULL) != SQLITE_OK) return 0;
  int found = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) != NULL;
  if (found) snprintf(out, size, "%s", (const char *)sqlite3_column_text(stmt, 0));
  found = found && sqlite3_step(stmt) == SQLITE_DONE;
  sqlite3_finalize(stmt);
  return found;
}

int main(void) {
  if (sqlite3_threadsafe() != 1) return fail(NULL, "not thread-safe");
  sqlite3 *db;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) return fail(db, "open");
  const char *setup =
      "CREATE VIRTUAL TABLE doc USING fts5(path, body, tokenize='trigram');"
      "INSERT INTO doc VALUES('C:\\資料\\議事録.txt', '来週の会議で請求書の件を確認する');"
      "INSERT INTO doc VALUES('C:\\資料\\メモ.txt', '昼食の店');";
  if (sqlite3_exec(db, setup, NULL, NULL, NULL) != SQLITE_OK) return fail(db, "FTS5 table");
  char text[256];
  if (!answer(db, "SELECT path FROM doc WHERE doc MATCH '請求書'", text, sizeof text) ||
      strcmp(text, "C:\\資料\\議事録.txt") != 0)
    return fail(db, "FTS5 search");
  if (!answer(db, "SELECT json_extract('{\"name\":\"ゼルモ\",\"v\":[1,2]}', '$.name')", text,
              sizeof text) ||
      strcmp(text, "ゼルモ") != 0)
    return fail(db, "JSON");
  sqlite3_close(db);
  printf("SQLite %s: ok\n", sqlite3_libversion());
  return 0;
}
EOF

  flags=(-std=c11 -O1 -Wall -Wextra -Werror -static -I"$prefix/include" -L"$prefix/lib")
  "$mingw_cc" "${flags[@]}" -DPCRE2_STATIC "$check/pcre2.c" -o "$check/pcre2.exe" \
    -lpcre2-16 -lpcre2-8
  "$mingw_cc" "${flags[@]}" -DXML_STATIC "$check/expat.c" -o "$check/expat.exe" -lexpat
  "$mingw_cc" "${flags[@]}" "$check/libzip.c" -o "$check/libzip.exe" \
    -lzip -lz -ladvapi32
  "$mingw_cc" "${flags[@]}" "$check/sqlite3.c" -o "$check/sqlite3.exe" -lsqlite3

  # A private Wine prefix whose server runs for the whole check, ended after.
  wine_prefix=$out/wine-check
  if ! bash "$root/scripts/wine-start.sh" "$wine_prefix"; then
    bash "$root/scripts/wine-stop.sh" "$wine_prefix"
    echo "windows-deps: Wine could not start in $wine_prefix" >&2
    exit 1
  fi
  wine64=/usr/lib/wine/wine64
  [[ -x $wine64 ]] || wine64=$(command -v wine64 || command -v wine)
  failed=
  for program in pcre2 expat libzip sqlite3; do
    if ! (cd "$check" && WINEPREFIX=$wine_prefix WINEDEBUG=-all DISPLAY='' \
      "$wine64" "$program.exe" </dev/null); then
      failed+=" $program"
    fi
  done
  bash "$root/scripts/wine-stop.sh" "$wine_prefix"
  if [[ -n $failed ]]; then
    echo "windows-deps: these libraries failed their check under Wine:$failed" >&2
    exit 1
  fi
  done_with source-libs-check
fi
