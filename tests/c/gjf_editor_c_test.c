/* The C interface seen from C: compiled as C99 against gjf_editor_c.h and linked to the
 * shared library. Checks every function's failure value, the last-error rules (kept until
 * the next failure, never set for null arguments or negative indices), the buffer rules and
 * the ownership of job handles borrowed from a multi-editor. Run with no argument; temporary
 * files go to a fresh directory under $TMPDIR (or /tmp). */
#define _POSIX_C_SOURCE 200809L /* mkdtemp */

#include "g16/gjf/gjf_editor_c.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "c_test_support.h"

static char g_dir[512];

/* Joins the temporary directory and a name into a static buffer of the caller's choice. */
static const char* temp_path(char* out, size_t size, const char* name) {
  snprintf(out, size, "%s/%s", g_dir, name);
  return out;
}

/* Whole file into a static buffer; "(unreadable)" when it cannot be read. */
static const char* read_file(const char* path) {
  static char text[8192];
  size_t n = 0;
  FILE* f = fopen(path, "rb");
  if (f == NULL) return "(unreadable)";
  n = fread(text, 1, sizeof text - 1, f);
  text[n] = '\0';
  fclose(f);
  return text;
}

static void write_file(const char* path, const char* text) {
  FILE* f = fopen(path, "wb");
  if (f == NULL) return;
  fputs(text, f);
  fclose(f);
}

/* One atom line as the writer lays it out: label 40, freeze 2, three coordinates of 12,
 * layer 2, every field left-adjusted. */
static void append_atom_line(char* out, size_t size, const char* label, const char* freeze,
                             const char* x, const char* y, const char* z, const char* layer) {
  const size_t used = strlen(out);
  snprintf(out + used, size - used, "%-40s %-2s %-12s%-12s%-12s %-2s\n", label, freeze, x, y, z,
           layer);
}

/* Two heavy atoms with explicit freeze codes and layers, and one bare chlorine. */
static const char kWater[] =
    "%chk=water.chk\n"
    "#p HF/STO-3G opt\n"
    "\n"
    "water\n"
    "\n"
    "-1 2\n"
    "O   0  0.0  0.0     0.1173 H\n"
    "H  -1  0.0  0.7572 -0.4692 L\n"
    "Cl      1.5 -2.25   3.0\n"
    "\n";

static void expected_water(char* out, size_t size) {
  snprintf(out, size, "%%chk=water.chk\n#p HF/STO-3G opt \n\nwater\n\n-1 2\n");
  append_atom_line(out, size, "O", "0", "0.000000", "0.000000", "0.117300", "H");
  append_atom_line(out, size, "H", "-1", "0.000000", "0.757200", "-0.469200", "L");
  append_atom_line(out, size, "Cl", "", "1.500000", "-2.250000", "3.000000", "");
  strncat(out, "\n", size - strlen(out) - 1); /* the blank line that ends the job */
}

/* Job 2 has a carbon, a chlorine and two hydrogens; job 1 a lone oxygen. */
static const char kTwoJobs[] =
    "%chk=scan.chk\n"
    "# hf/sto-3g opt\n"
    "\n"
    "step one\n"
    "\n"
    "0 1\n"
    "O 0.0 0.0 0.0\n"
    "\n"
    "--Link1--\n"
    "%chk=scan.chk\n"
    "# hf/sto-3g freq\n"
    "\n"
    "step two\n"
    "\n"
    "0 1\n"
    "C   0.0  0.0  0.0\n"
    "Cl  1.8  0.0  0.0\n"
    "H  -0.4  0.9  0.0\n"
    "H  -0.4 -0.9  0.0\n";

static void check_null_arguments_store_no_message(void) {
  char buffer[16] = "untouched";
  double x = 7.0, y = 7.0, z = 7.0;

  /* First thing in the process: nothing has failed yet. */
  CHECK_STR(gjf_editor_get_last_error(), "");

  CHECK_INT(gjf_editor_get_atom_count(NULL), -1);
  CHECK_INT(gjf_editor_get_charge(NULL), 0);
  CHECK_INT(gjf_editor_get_spin(NULL), 0);
  CHECK_INT(gjf_editor_get_atom_element(NULL, 0, buffer, (int)sizeof buffer), -1);
  CHECK_INT(gjf_editor_get_atom_coords(NULL, 0, &x, &y, &z), -1);
  CHECK_INT(gjf_editor_get_atom_freeze(NULL, 0), -999);
  CHECK_INT(gjf_editor_get_atom_oniom_layer(NULL, 0, buffer, (int)sizeof buffer), -1);
  gjf_editor_set_freeze_all(NULL, -1);
  gjf_editor_set_freeze_by_element(NULL, "C", -1);
  gjf_editor_set_oniom_layer_all(NULL, "H");
  gjf_editor_set_oniom_layer_by_element(NULL, "C", "H");
  gjf_editor_set_charge_and_spin(NULL, 1, 2);
  CHECK_INT(gjf_editor_to_string(NULL, buffer, (int)sizeof buffer), -1);
  CHECK_INT(gjf_editor_to_string_length(NULL), -1);
  CHECK_INT(gjf_editor_save_to_file(NULL, "never-written.gjf"), -1);
  CHECK_INT(gjf_editor_get_route_word_count(NULL), -1);
  CHECK_INT(gjf_editor_get_route_word(NULL, 0, buffer, (int)sizeof buffer), -1);
  CHECK_INT(gjf_editor_get_route_word_length(NULL, 0), -1);
  CHECK_INT(gjf_editor_add_route_word(NULL, "freq"), -1);
  CHECK_INT(gjf_editor_remove_route_word(NULL, "freq"), -1);
  CHECK_INT(gjf_editor_get_section_count(NULL), -1);
  CHECK_INT(gjf_editor_get_section(NULL, 0, buffer, (int)sizeof buffer), -1);
  CHECK_INT(gjf_editor_get_section_length(NULL, 0), -1);
  CHECK_INT(gjf_editor_insert_section(NULL, 0, "B 1 2 F"), -1);
  CHECK_INT(gjf_editor_remove_section(NULL, 0), -1);
  CHECK_INT(gjf_editor_get_title(NULL, buffer, (int)sizeof buffer), -1);
  CHECK_INT(gjf_editor_get_title_length(NULL), -1);
  CHECK_INT(gjf_editor_set_title(NULL, "title"), -1);
  CHECK_INT(gjf_editor_get_link0(NULL, buffer, (int)sizeof buffer), -1);
  CHECK_INT(gjf_editor_get_link0_length(NULL), -1);
  {
    const char* specs[] = {"1-2=1.5"};
    CHECK_INT(gjf_editor_add_gic_scan(NULL, specs, 1, 10, 1), -1);
  }
  CHECK_STR(gjf_editor_get_last_warnings(), "");
  gjf_editor_destroy(NULL);

  CHECK_INT(gjf_multi_editor_job_count(NULL), -1);
  CHECK(gjf_multi_editor_get_job(NULL, 0) == NULL);
  CHECK_INT(gjf_multi_editor_add_job_from_string(NULL, kWater), -1);
  CHECK_INT(gjf_multi_editor_remove_job(NULL, 0), -1);
  CHECK_INT(gjf_multi_editor_to_string(NULL, buffer, (int)sizeof buffer), -1);
  CHECK_INT(gjf_multi_editor_to_string_length(NULL), -1);
  CHECK_INT(gjf_multi_editor_save_to_file(NULL, "never-written.gjf"), -1);
  gjf_multi_editor_destroy(NULL);

  CHECK_STR(buffer, "untouched");
  CHECK(x == 7.0 && y == 7.0 && z == 7.0);
  CHECK(access("never-written.gjf", F_OK) != 0);
  CHECK_STR(gjf_editor_get_last_error(), "");
}

static void check_failed_creates_keep_the_message(void) {
  char missing[600];
  char expected[700];
  gjf_editor_handle* editor = NULL;
  const char* before_null = NULL;

  temp_path(missing, sizeof missing, "missing.gjf");
  CHECK(gjf_editor_create_from_file(missing) == NULL);
  snprintf(expected, sizeof expected, "GJF Parse Error: Cannot open file: %s", missing);
  CHECK_STR(gjf_editor_get_last_error(), expected);

  CHECK(gjf_multi_editor_create_from_file(missing) == NULL);
  CHECK_STR(gjf_editor_get_last_error(), expected);

  CHECK(gjf_editor_create_from_string("") == NULL);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Empty file or invalid format");

  CHECK(gjf_editor_create_from_string("# hf\n\ntitle\n\n0 1\nC 0.0 0.0\n") == NULL);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Invalid coordinate line: C 0.0 0.0");

  CHECK(gjf_multi_editor_create_from_string("\n  \n") == NULL);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: No valid jobs found in input");

  /* The second job has a control section only; the failing job is named, prefix twice. */
  CHECK(gjf_multi_editor_create_from_string("# hf\n\none\n\n0 1\nH 0 0 0\n--link1--\n# hf\n"
                                            "--Link1--\n# hf\n\nthree\n\n0 1\nH 0 0 0\n") == NULL);
  CHECK_STR(gjf_editor_get_last_error(),
            "GJF Parse Error: Job 2: GJF Parse Error: Missing title section");

  /* Null text or path fails like a parse error: null and a new message. */
  before_null = "GJF Parse Error: Job 2: GJF Parse Error: Missing title section";
  CHECK(gjf_editor_create_from_file(NULL) == NULL);
  CHECK(strcmp(gjf_editor_get_last_error(), before_null) != 0);
  CHECK(strncmp(gjf_editor_get_last_error(), "GJF Parse Error: ", 17) == 0);
  CHECK(gjf_editor_create_from_string(NULL) == NULL);
  CHECK(strncmp(gjf_editor_get_last_error(), "GJF Parse Error: ", 17) == 0);
  CHECK(gjf_multi_editor_create_from_file(NULL) == NULL);
  CHECK(strncmp(gjf_editor_get_last_error(), "GJF Parse Error: ", 17) == 0);
  CHECK(gjf_multi_editor_create_from_string(NULL) == NULL);
  CHECK(strncmp(gjf_editor_get_last_error(), "GJF Parse Error: ", 17) == 0);

  /* A success does not clear the message of an earlier failure. */
  CHECK(gjf_editor_create_from_string("") == NULL);
  editor = gjf_editor_create_from_string(kWater);
  CHECK(editor != NULL);
  CHECK_INT(gjf_editor_get_atom_count(editor), 3);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Empty file or invalid format");
  gjf_editor_destroy(editor);
}

static void check_getters(void) {
  gjf_editor_handle* editor = gjf_editor_create_from_string(kWater);
  char buffer[8];
  double x = 0.0, y = 0.0, z = 0.0;
  const char* error_before = gjf_editor_get_last_error();
  char error_copy[256];

  snprintf(error_copy, sizeof error_copy, "%s", error_before);
  CHECK(editor != NULL);
  if (editor == NULL) return;

  CHECK_INT(gjf_editor_get_atom_count(editor), 3);
  CHECK_INT(gjf_editor_get_charge(editor), -1);
  CHECK_INT(gjf_editor_get_spin(editor), 2);

  CHECK_INT(gjf_editor_get_atom_element(editor, 2, buffer, (int)sizeof buffer), 0);
  CHECK_STR(buffer, "Cl");
  /* A text that does not fit is cut short silently. */
  memset(buffer, 'x', sizeof buffer);
  CHECK_INT(gjf_editor_get_atom_element(editor, 2, buffer, 2), 0);
  CHECK(buffer[0] == 'C' && buffer[1] == '\0' && buffer[2] == 'x');
  CHECK_INT(gjf_editor_get_atom_element(editor, 2, buffer, 1), 0);
  CHECK(buffer[0] == '\0' && buffer[1] == '\0' && buffer[2] == 'x');
  /* Out of range, or outside the buffer limits: -1 and the buffer untouched. */
  memset(buffer, 'x', sizeof buffer);
  CHECK_INT(gjf_editor_get_atom_element(editor, -1, buffer, (int)sizeof buffer), -1);
  CHECK_INT(gjf_editor_get_atom_element(editor, 3, buffer, (int)sizeof buffer), -1);
  CHECK_INT(gjf_editor_get_atom_element(editor, 0, buffer, 0), -1);
  CHECK_INT(gjf_editor_get_atom_element(editor, 0, buffer, -5), -1);
  CHECK_INT(gjf_editor_get_atom_element(editor, 0, NULL, 8), -1);
  CHECK(buffer[0] == 'x');

  CHECK_INT(gjf_editor_get_atom_coords(editor, 2, &x, &y, &z), 0);
  CHECK(x == 1.5 && y == -2.25 && z == 3.0);
  x = y = z = 9.0;
  CHECK_INT(gjf_editor_get_atom_coords(editor, 3, &x, &y, &z), -1);
  CHECK_INT(gjf_editor_get_atom_coords(editor, -1, &x, &y, &z), -1);
  CHECK_INT(gjf_editor_get_atom_coords(editor, 0, &x, NULL, &z), -1);
  CHECK_INT(gjf_editor_get_atom_coords(editor, 0, NULL, &y, &z), -1);
  CHECK_INT(gjf_editor_get_atom_coords(editor, 0, &x, &y, NULL), -1);
  CHECK(x == 9.0 && y == 9.0 && z == 9.0);

  /* An explicit 0 is a freeze code; a missing one is -999. */
  CHECK_INT(gjf_editor_get_atom_freeze(editor, 0), 0);
  CHECK_INT(gjf_editor_get_atom_freeze(editor, 1), -1);
  CHECK_INT(gjf_editor_get_atom_freeze(editor, 2), -999);
  CHECK_INT(gjf_editor_get_atom_freeze(editor, 3), -999);
  CHECK_INT(gjf_editor_get_atom_freeze(editor, -1), -999);

  CHECK_INT(gjf_editor_get_atom_oniom_layer(editor, 0, buffer, (int)sizeof buffer), 0);
  CHECK_STR(buffer, "H");
  /* A layer is cut short like the element: size 1 leaves room for the NUL only. */
  memset(buffer, 'x', sizeof buffer);
  CHECK_INT(gjf_editor_get_atom_oniom_layer(editor, 0, buffer, 1), 0);
  CHECK(buffer[0] == '\0' && buffer[1] == 'x');
  memset(buffer, 'x', sizeof buffer);
  CHECK_INT(gjf_editor_get_atom_oniom_layer(editor, 2, buffer, (int)sizeof buffer), 1);
  CHECK(buffer[0] == '\0');
  memset(buffer, 'x', sizeof buffer);
  CHECK_INT(gjf_editor_get_atom_oniom_layer(editor, -1, buffer, (int)sizeof buffer), -1);
  CHECK_INT(gjf_editor_get_atom_oniom_layer(editor, 3, buffer, (int)sizeof buffer), -1);
  CHECK_INT(gjf_editor_get_atom_oniom_layer(editor, 0, buffer, 0), -1);
  CHECK_INT(gjf_editor_get_atom_oniom_layer(editor, 0, NULL, 8), -1);
  CHECK(buffer[0] == 'x');

  /* None of the getters reports through the last error. */
  CHECK_STR(gjf_editor_get_last_error(), error_copy);
  /* The pointer stays the same text until the next failure. */
  CHECK(gjf_editor_get_last_error() == error_before);
  gjf_editor_destroy(editor);
}

static void check_setters(void) {
  gjf_editor_handle* editor = gjf_editor_create_from_string(kWater);
  char layer[8];
  CHECK(editor != NULL);
  if (editor == NULL) return;

  gjf_editor_set_freeze_by_element(editor, "Cl", -1);
  CHECK_INT(gjf_editor_get_atom_freeze(editor, 0), 0);
  CHECK_INT(gjf_editor_get_atom_freeze(editor, 2), -1);
  gjf_editor_set_freeze_by_element(editor, "cl", 5); /* element names are case-sensitive */
  gjf_editor_set_freeze_by_element(editor, NULL, 5);
  CHECK_INT(gjf_editor_get_atom_freeze(editor, 2), -1);
  gjf_editor_set_freeze_all(editor, 0);
  CHECK_INT(gjf_editor_get_atom_freeze(editor, 1), 0);
  CHECK_INT(gjf_editor_get_atom_freeze(editor, 2), 0);

  /* A present but empty layer reads as 0 and "". */
  gjf_editor_set_oniom_layer_all(editor, "");
  CHECK_INT(gjf_editor_get_atom_oniom_layer(editor, 2, layer, (int)sizeof layer), 0);
  CHECK_STR(layer, "");
  /* Placing one element completes the others into the low layer. */
  gjf_editor_set_oniom_layer_by_element(editor, "O", "H");
  CHECK_INT(gjf_editor_get_atom_oniom_layer(editor, 0, layer, (int)sizeof layer), 0);
  CHECK_STR(layer, "H");
  CHECK_INT(gjf_editor_get_atom_oniom_layer(editor, 1, layer, (int)sizeof layer), 0);
  CHECK_STR(layer, "L");
  CHECK_INT(gjf_editor_get_atom_oniom_layer(editor, 2, layer, (int)sizeof layer), 0);
  CHECK_STR(layer, "L");
  gjf_editor_set_oniom_layer_by_element(editor, "Cl", NULL);
  gjf_editor_set_oniom_layer_by_element(editor, NULL, "M");
  gjf_editor_set_oniom_layer_all(editor, NULL);
  CHECK_INT(gjf_editor_get_atom_oniom_layer(editor, 2, layer, (int)sizeof layer), 0);
  CHECK_STR(layer, "L");
  gjf_editor_set_oniom_layer_all(editor, "M");
  CHECK_INT(gjf_editor_get_atom_oniom_layer(editor, 1, layer, (int)sizeof layer), 0);
  CHECK_STR(layer, "M");

  gjf_editor_set_charge_and_spin(editor, 2, 3);
  CHECK_INT(gjf_editor_get_charge(editor), 2);
  CHECK_INT(gjf_editor_get_spin(editor), 3);
  gjf_editor_destroy(editor);
}

static void check_to_string_buffer_rules(void) {
  gjf_editor_handle* editor = gjf_editor_create_from_string(kWater);
  char expected[2048] = "";
  char text[2048];
  int length = 0;
  CHECK(editor != NULL);
  if (editor == NULL) return;

  expected_water(expected, sizeof expected);
  length = (int)strlen(expected);
  CHECK_INT(gjf_editor_to_string_length(editor), length);
  CHECK_INT(gjf_editor_to_string(editor, text, (int)sizeof text), 0);
  CHECK_STR(text, expected);

  /* Too small by one: nothing written, no message: the caller needs a larger buffer. */
  CHECK(gjf_editor_create_from_string("") == NULL);
  memset(text, 'x', sizeof text);
  CHECK_INT(gjf_editor_to_string(editor, text, length), -1);
  CHECK_INT(gjf_editor_to_string(editor, text, 1), -1);
  CHECK_INT(gjf_editor_to_string(editor, text, 0), -1);
  CHECK_INT(gjf_editor_to_string(editor, text, -1), -1);
  CHECK_INT(gjf_editor_to_string(editor, NULL, (int)sizeof text), -1);
  CHECK(text[0] == 'x' && text[length - 1] == 'x');
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Empty file or invalid format");

  /* Exactly the length plus its NUL fits, and nothing beyond it is touched. */
  CHECK_INT(gjf_editor_to_string(editor, text, length + 1), 0);
  CHECK(text[length] == '\0' && text[length + 1] == 'x');
  CHECK_STR(text, expected);
  gjf_editor_destroy(editor);
}

static void check_save_to_file(void) {
  gjf_editor_handle* editor = gjf_editor_create_from_string(kWater);
  gjf_editor_handle* reread = NULL;
  char path[600], bad[600], expected_text[2048] = "", message[800];
  CHECK(editor != NULL);
  if (editor == NULL) return;

  expected_water(expected_text, sizeof expected_text);
  temp_path(path, sizeof path, "water.gjf");
  write_file(path, "an older and much longer content that has to go away entirely\n\n\n");
  CHECK_INT(gjf_editor_save_to_file(editor, path), 0);
  CHECK_STR(read_file(path), expected_text);
  reread = gjf_editor_create_from_file(path);
  CHECK(reread != NULL);
  CHECK_INT(gjf_editor_get_atom_count(reread), 3);
  CHECK_INT(gjf_editor_get_atom_freeze(reread, 1), -1);
  gjf_editor_destroy(reread);

  temp_path(bad, sizeof bad, "no/such/dir/water.gjf");
  CHECK_INT(gjf_editor_save_to_file(editor, bad), -1);
  snprintf(message, sizeof message, "GJF Parse Error: Cannot create file: %s", bad);
  CHECK_STR(gjf_editor_get_last_error(), message);

  /* A write that fails after the open is a failure too. */
  CHECK_INT(gjf_editor_save_to_file(editor, "/dev/full"), -1);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Cannot write file: /dev/full");

  CHECK_INT(gjf_editor_save_to_file(editor, NULL), -1);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Cannot write file: /dev/full");
  gjf_editor_destroy(editor);
}

static void check_multi_editor(void) {
  gjf_multi_editor_handle* multi = gjf_multi_editor_create_from_string(kTwoJobs);
  gjf_editor_handle* job = NULL;
  gjf_editor_handle* first = NULL;
  char text[4096], expected[4096], path[600], bad[600], message[800];
  char element[4];
  int length = 0;
  CHECK(multi != NULL);
  if (multi == NULL) return;
  CHECK_INT(gjf_multi_editor_job_count(multi), 2);

  /* Negative index: null and no message; index past the end: null with the message. */
  CHECK(gjf_editor_create_from_string("") == NULL);
  CHECK(gjf_multi_editor_get_job(multi, -1) == NULL);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Empty file or invalid format");
  CHECK(gjf_multi_editor_get_job(multi, 5) == NULL);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Invalid job index: 5 (total jobs: 2)");
  CHECK(gjf_multi_editor_get_job(multi, 2) == NULL);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Invalid job index: 2 (total jobs: 2)");

  /* A borrowed handle is the multi-editor's own job: edits through it change that job. */
  job = gjf_multi_editor_get_job(multi, 1);
  first = gjf_multi_editor_get_job(multi, 0);
  CHECK(job != NULL && first != NULL && job != first);
  CHECK(gjf_multi_editor_get_job(multi, 1) == job);
  CHECK_INT(gjf_editor_get_atom_count(job), 4);
  CHECK_INT(gjf_editor_get_atom_element(job, 1, element, (int)sizeof element), 0);
  CHECK_STR(element, "Cl");
  gjf_editor_set_charge_and_spin(job, -1, 2);
  gjf_editor_set_freeze_by_element(job, "C", -1);
  gjf_editor_set_freeze_by_element(job, "Cl", -1);

  snprintf(expected, sizeof expected, "%%chk=scan.chk\n# hf/sto-3g opt \n\nstep one\n\n0 1\n");
  append_atom_line(expected, sizeof expected, "O", "", "0.000000", "0.000000", "0.000000", "");
  snprintf(expected + strlen(expected), sizeof expected - strlen(expected),
           "\n--Link1--\n%%chk=scan.chk\n# hf/sto-3g freq \n\nstep two\n\n-1 2\n");
  append_atom_line(expected, sizeof expected, "C", "-1", "0.000000", "0.000000", "0.000000", "");
  append_atom_line(expected, sizeof expected, "Cl", "-1", "1.800000", "0.000000", "0.000000", "");
  append_atom_line(expected, sizeof expected, "H", "", "-0.400000", "0.900000", "0.000000", "");
  append_atom_line(expected, sizeof expected, "H", "", "-0.400000", "-0.900000", "0.000000", "");
  strncat(expected, "\n", sizeof expected - strlen(expected) - 1);
  CHECK_INT(gjf_multi_editor_to_string(multi, text, (int)sizeof text), 0);
  CHECK_STR(text, expected);

  /* The same buffer rules as for one job. */
  length = (int)strlen(expected);
  CHECK_INT(gjf_multi_editor_to_string_length(multi), length);
  memset(text, 'x', sizeof text);
  CHECK_INT(gjf_multi_editor_to_string(multi, text, length), -1);
  CHECK_INT(gjf_multi_editor_to_string(multi, NULL, length + 1), -1);
  CHECK(text[0] == 'x');
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Invalid job index: 2 (total jobs: 2)");
  CHECK_INT(gjf_multi_editor_to_string(multi, text, length + 1), 0);
  CHECK_STR(text, expected);

  /* Saving and reading back keeps both jobs and the edit. */
  temp_path(path, sizeof path, "two_jobs.gjf");
  CHECK_INT(gjf_multi_editor_save_to_file(multi, path), 0);
  CHECK_STR(read_file(path), expected);
  {
    gjf_multi_editor_handle* reread = gjf_multi_editor_create_from_file(path);
    CHECK(reread != NULL);
    CHECK_INT(gjf_multi_editor_job_count(reread), 2);
    CHECK_INT(gjf_editor_get_charge(gjf_multi_editor_get_job(reread, 1)), -1);
    CHECK_INT(gjf_editor_get_atom_freeze(gjf_multi_editor_get_job(reread, 1), 1), -1);
    gjf_multi_editor_destroy(reread);
  }
  temp_path(bad, sizeof bad, "missing-dir/two_jobs.gjf");
  CHECK_INT(gjf_multi_editor_save_to_file(multi, bad), -1);
  snprintf(message, sizeof message, "GJF Parse Error: Cannot create file: %s", bad);
  CHECK_STR(gjf_editor_get_last_error(), message);
  CHECK_INT(gjf_multi_editor_save_to_file(multi, "/dev/full"), -1);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Cannot write file: /dev/full");
  CHECK_INT(gjf_multi_editor_save_to_file(multi, NULL), -1);

  /* Adding text of several jobs adds its first job only. Borrowed handles are invalid from
   * here on and are fetched again. */
  CHECK_INT(gjf_multi_editor_add_job_from_string(multi, kTwoJobs), 0);
  CHECK_INT(gjf_multi_editor_job_count(multi), 3);
  job = gjf_multi_editor_get_job(multi, 2);
  CHECK_INT(gjf_editor_get_atom_count(job), 1);
  CHECK_INT(gjf_editor_get_charge(job), 0);

  CHECK_INT(gjf_multi_editor_add_job_from_string(multi, "# hf\n"), -1);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Missing title section");
  CHECK_INT(gjf_multi_editor_add_job_from_string(multi, NULL), -1);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Missing title section");
  CHECK_INT(gjf_multi_editor_job_count(multi), 3);

  /* Removing: negative index without a message, past the end with one. */
  CHECK_INT(gjf_multi_editor_remove_job(multi, -1), -1);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Missing title section");
  CHECK_INT(gjf_multi_editor_remove_job(multi, 3), -1);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Invalid job index: 3 (total jobs: 3)");
  CHECK_INT(gjf_multi_editor_job_count(multi), 3);
  CHECK_INT(gjf_multi_editor_remove_job(multi, 0), 0);
  CHECK_INT(gjf_multi_editor_job_count(multi), 2);
  job = gjf_multi_editor_get_job(multi, 0);
  CHECK_INT(gjf_editor_get_charge(job), -1); /* the former job 2 moved down */
  CHECK_INT(gjf_multi_editor_remove_job(multi, 1), 0);
  CHECK_INT(gjf_multi_editor_remove_job(multi, 0), 0);
  CHECK_INT(gjf_multi_editor_job_count(multi), 0);
  CHECK_INT(gjf_multi_editor_to_string(multi, text, 1), 0);
  CHECK_STR(text, "");
  CHECK_INT(gjf_multi_editor_to_string_length(multi), 0);

  /* Destroying the multi-editor releases every job; the borrowed handles are never passed
   * to gjf_editor_destroy (leak checkers see this run clean). */
  gjf_multi_editor_destroy(multi);
}

/* A whole-text getter and its length: the exact length plus the NUL fits, one byte less
 * gives -1 with the buffer untouched and no message. */
#define CHECK_WHOLE_TEXT(get_call_with, length_call, expected) \
  do {                                                         \
    char whole_[512];                                          \
    const int length_ = (int)strlen(expected);                 \
    CHECK_INT(length_call, length_);                           \
    memset(whole_, 'x', sizeof whole_);                        \
    CHECK_INT(get_call_with(whole_, length_), -1);             \
    CHECK_INT(get_call_with(whole_, 0), -1);                   \
    CHECK_INT(get_call_with(NULL, length_ + 1), -1);           \
    CHECK(whole_[0] == 'x');                                   \
    CHECK_INT(get_call_with(whole_, length_ + 1), 0);          \
    CHECK_STR(whole_, expected);                               \
    CHECK(whole_[length_ + 1] == 'x');                         \
  } while (0)

/* A job with link 0 lines in an unusual order, a two-line title, a connectivity section and
 * a coordinate-modification section. */
static const char kSections[] =
    "%mem=1GB\n"
    "%NoSave\n"
    "%nprocshared=4\n"
    "%chk=oh.chk\n"
    "%oldchk=old.chk\n"
    "# opt=modredundant hf/sto-3g geom=connectivity\n"
    "\n"
    "hydroxyl\n"
    "second title line\n"
    "\n"
    "0 2\n"
    "O 0.0 0.0 0.0\n"
    "H 0.0 0.0 0.96\n"
    "\n"
    "1 2 1.0\n"
    "2\n"
    "\n"
    "B 1 2 F\n"
    "\n";

static void check_route_words(void) {
  gjf_editor_handle* editor = gjf_editor_create_from_string(kWater);
  char word[16];
  char text[2048];
  CHECK(editor != NULL);
  if (editor == NULL) return;

  CHECK_INT(gjf_editor_get_route_word_count(editor), 3);
#define ROUTE_WORD_1(buffer, size) gjf_editor_get_route_word(editor, 1, buffer, size)
  CHECK_WHOLE_TEXT(ROUTE_WORD_1, gjf_editor_get_route_word_length(editor, 1), "HF/STO-3G");
#undef ROUTE_WORD_1
  CHECK_INT(gjf_editor_get_route_word(editor, 0, word, (int)sizeof word), 0);
  CHECK_STR(word, "#p");
  memset(word, 'x', sizeof word);
  CHECK_INT(gjf_editor_get_route_word(editor, 3, word, (int)sizeof word), -1);
  CHECK_INT(gjf_editor_get_route_word(editor, -1, word, (int)sizeof word), -1);
  CHECK(word[0] == 'x');
  CHECK_INT(gjf_editor_get_route_word_length(editor, 3), -1);
  CHECK_INT(gjf_editor_get_route_word_length(editor, -1), -1);

  CHECK_INT(gjf_editor_add_route_word(editor, "freq"), 0);
  CHECK_INT(gjf_editor_add_route_word(editor, "scf=(tight, xqc)"), 0);
  CHECK_INT(gjf_editor_get_route_word_count(editor), 5);
  CHECK_INT(gjf_editor_get_route_word(editor, 3, word, (int)sizeof word), 0);
  CHECK_STR(word, "freq");
  CHECK_INT(gjf_editor_to_string(editor, text, (int)sizeof text), 0);
  CHECK(strstr(text, "\n#p HF/STO-3G opt freq scf=(tight, xqc) \n\nwater\n") != NULL);

  /* Words that would end the route early are refused with the message. */
  {
    const char* refused[] = {"", "   ", "\t", "opt\nfreq", "freq\r", "\n"};
    size_t i;
    for (i = 0; i < sizeof refused / sizeof refused[0]; ++i) {
      CHECK(gjf_editor_create_from_string("") == NULL);
      CHECK_INT(gjf_editor_add_route_word(editor, refused[i]), -1);
      CHECK_STR(gjf_editor_get_last_error(),
                "GJF Parse Error: Invalid route word: empty, blank or with a line end");
    }
  }
  CHECK_INT(gjf_editor_add_route_word(editor, NULL), -1);
  CHECK_INT(gjf_editor_get_route_word_count(editor), 5);

  /* Removal counts the words it took, matching exactly. */
  CHECK_INT(gjf_editor_add_route_word(editor, "freq"), 0);
  CHECK_INT(gjf_editor_remove_route_word(editor, "FREQ"), 0);
  CHECK_INT(gjf_editor_remove_route_word(editor, "freq"), 2);
  CHECK_INT(gjf_editor_remove_route_word(editor, "freq"), 0);
  CHECK_INT(gjf_editor_remove_route_word(editor, "opt"), 1);
  CHECK_INT(gjf_editor_remove_route_word(editor, NULL), -1);
  CHECK_INT(gjf_editor_get_route_word_count(editor), 3);
  CHECK_INT(gjf_editor_to_string(editor, text, (int)sizeof text), 0);
  CHECK(strstr(text, "\n#p HF/STO-3G scf=(tight, xqc) \n\nwater\n") != NULL);
  gjf_editor_destroy(editor);
}

static void check_sections_title_and_link0(void) {
  gjf_editor_handle* editor = gjf_editor_create_from_string(kSections);
  gjf_editor_handle* bare = gjf_editor_create_from_string("# hf\n\nbare\n\n0 1\nH 0 0 0\n");
  char text[2048];
  char expected[2048];
  CHECK(editor != NULL && bare != NULL);
  if (editor == NULL || bare == NULL) return;

    /* Link 0 lines come in the order and spelling they were read. */
#define LINK0(buffer, size) gjf_editor_get_link0(editor, buffer, size)
  CHECK_WHOLE_TEXT(LINK0, gjf_editor_get_link0_length(editor),
                   "%mem=1GB\n%NoSave\n%nprocshared=4\n%chk=oh.chk\n%oldchk=old.chk\n");
#undef LINK0
  CHECK_INT(gjf_editor_get_link0_length(bare), 0);
  CHECK_INT(gjf_editor_get_link0(bare, text, 1), 0);
  CHECK_STR(text, "");

  /* Sections in file order, without the blank line that ends them. */
  CHECK_INT(gjf_editor_get_section_count(editor), 2);
  CHECK_INT(gjf_editor_get_section_count(bare), 0);
#define SECTION_0(buffer, size) gjf_editor_get_section(editor, 0, buffer, size)
  CHECK_WHOLE_TEXT(SECTION_0, gjf_editor_get_section_length(editor, 0), "1 2 1.0\n2");
#undef SECTION_0
  CHECK_INT(gjf_editor_get_section(editor, 1, text, (int)sizeof text), 0);
  CHECK_STR(text, "B 1 2 F");
  memset(text, 'x', sizeof text);
  CHECK_INT(gjf_editor_get_section(editor, 2, text, (int)sizeof text), -1);
  CHECK_INT(gjf_editor_get_section(editor, -1, text, (int)sizeof text), -1);
  CHECK(text[0] == 'x');
  CHECK_INT(gjf_editor_get_section_length(editor, 2), -1);
  CHECK_INT(gjf_editor_get_section_length(editor, -1), -1);

  /* Inserting: the count appends; past it fails with the message, a negative index without. */
  CHECK_INT(gjf_editor_insert_section(editor, 2, "H 0\nS 1 1.0"), 0);
  CHECK_INT(gjf_editor_insert_section(editor, 1, "D 1 2 3 4 F"), 0);
  CHECK_INT(gjf_editor_insert_section(editor, 5, "never"), -1);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Invalid extra input index: 5");
  CHECK(gjf_editor_create_from_string("") == NULL);
  CHECK_INT(gjf_editor_insert_section(editor, -1, "never"), -1);
  CHECK_INT(gjf_editor_insert_section(editor, 0, NULL), -1);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Empty file or invalid format");
  CHECK_INT(gjf_editor_get_section_count(editor), 4);
  CHECK_INT(gjf_editor_get_section(editor, 1, text, (int)sizeof text), 0);
  CHECK_STR(text, "D 1 2 3 4 F");
  CHECK_INT(gjf_editor_get_section(editor, 3, text, (int)sizeof text), 0);
  CHECK_STR(text, "H 0\nS 1 1.0");

  /* Removing: later sections move down. */
  CHECK_INT(gjf_editor_remove_section(editor, 1), 0);
  CHECK_INT(gjf_editor_remove_section(editor, 3), -1);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Invalid extra input index: 3");
  CHECK(gjf_editor_create_from_string("") == NULL);
  CHECK_INT(gjf_editor_remove_section(editor, -1), -1);
  CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Empty file or invalid format");
  CHECK_INT(gjf_editor_get_section_count(editor), 3);
  CHECK_INT(gjf_editor_get_section(editor, 1, text, (int)sizeof text), 0);
  CHECK_STR(text, "B 1 2 F");

  /* The title: its lines joined by a line end. */
#define TITLE(buffer, size) gjf_editor_get_title(editor, buffer, size)
  CHECK_WHOLE_TEXT(TITLE, gjf_editor_get_title_length(editor), "hydroxyl\nsecond title line");
#undef TITLE
  CHECK_INT(gjf_editor_set_title(editor, "scan of\nthe O-H bond"), 0);
  {
    const char* refused[] = {"", " ", "a\n\nb", "a\n \t\nb", "a\n", "\na", "a\r\n\r\nb"};
    size_t i;
    for (i = 0; i < sizeof refused / sizeof refused[0]; ++i) {
      CHECK(gjf_editor_create_from_string("") == NULL);
      CHECK_INT(gjf_editor_set_title(editor, refused[i]), -1);
      CHECK_STR(gjf_editor_get_last_error(),
                "GJF Parse Error: Invalid title: empty, or with a blank line that would end it");
    }
  }
  CHECK_INT(gjf_editor_set_title(editor, NULL), -1);
  CHECK_INT(gjf_editor_get_title(editor, text, (int)sizeof text), 0);
  CHECK_STR(text, "scan of\nthe O-H bond");

  /* The whole job reads back with every change. */
  snprintf(expected, sizeof expected,
           "%%mem=1GB\n%%NoSave\n%%nprocshared=4\n%%chk=oh.chk\n%%oldchk=old.chk\n"
           "# opt=modredundant hf/sto-3g geom=connectivity \n\nscan of\nthe O-H bond\n\n0 2\n");
  append_atom_line(expected, sizeof expected, "O", "", "0.000000", "0.000000", "0.000000", "");
  append_atom_line(expected, sizeof expected, "H", "", "0.000000", "0.000000", "0.960000", "");
  snprintf(expected + strlen(expected), sizeof expected - strlen(expected),
           "\n1 2 1.0\n2\n\nB 1 2 F\n\nH 0\nS 1 1.0\n\n");
  CHECK_INT(gjf_editor_to_string(editor, text, (int)sizeof text), 0);
  CHECK_STR(text, expected);
  gjf_editor_destroy(bare);
  gjf_editor_destroy(editor);
}

static const char kHydroxyl[] =
    "%chk=oh.chk\n"
    "# hf/sto-3g\n"
    "\n"
    "OH\n"
    "\n"
    "0 2\n"
    "O 0 0 0\n"
    "H 0 0 0.96\n"
    "\n";

static void check_add_gic_scan(void) {
  gjf_editor_handle* editor = gjf_editor_create_from_string(kHydroxyl);
  char text[2048];
  char expected[2048];
  CHECK(editor != NULL);
  if (editor == NULL) return;

  /* What kintrel oh.gjf 1-2=1.5 --steps 2 --gjf-out writes. */
  {
    const char* specs[] = {"1-2=1.5"};
    CHECK_INT(gjf_editor_add_gic_scan(editor, specs, 1, 2, 1), 0);
  }
  snprintf(expected, sizeof expected, "%%chk=oh.chk\n# hf/sto-3g opt(addgic) \n\nOH\n\n0 2\n");
  append_atom_line(expected, sizeof expected, "O", "", "0.000000", "0.000000", "0.000000", "");
  append_atom_line(expected, sizeof expected, "H", "", "0.000000", "0.000000", "0.960000", "");
  snprintf(expected + strlen(expected), sizeof expected - strlen(expected),
           "\nRO1H2(NSteps=2,StepSize=0.27)=R(1,2)*0.529177210903\n\n");
  CHECK_INT(gjf_editor_to_string(editor, text, (int)sizeof text), 0);
  CHECK_STR(text, expected);
  CHECK_STR(gjf_editor_get_last_warnings(), "");

  /* The job scans once: a second scan is refused unless it replaces the first, in any of
     kintrel's forms (--gic-form). */
  {
    const char* specs[] = {"1-2=1.5"};
    static const struct {
      int form;
      const char* section;
    } forms[] = {
        {GJF_GIC_FORM_CONVERTED, "RO1H2(NSteps=2,StepSize=0.27)=R(1,2)*0.529177210903\n"},
        {GJF_GIC_FORM_BOHR, "RO1H2(NSteps=2,StepSize=0.510226)=R(1,2)\n"},
        {GJF_GIC_FORM_ANGSTROM, "RO1H2(NSteps=2,StepSize=0.27)=R(1,2)\n"},
    };
    static const char refused[] =
        "the job already scans RO1H2 (line: "
        "RO1H2(NSteps=2,StepSize=0.27)=R(1,2)*0.529177210903); a second scanned coordinate "
        "would make a two-dimensional scan; use replace_scan to replace it";
    size_t i;
    CHECK_INT(gjf_editor_add_gic_scan(editor, specs, 1, 2, 1), -1);
    CHECK_STR(gjf_editor_get_last_error(), refused);
    for (i = 0; i < sizeof forms / sizeof forms[0]; ++i) {
      CHECK_INT(gjf_editor_add_gic_scan_form(editor, specs, 1, 2, 1, forms[i].form, 1), 0);
      CHECK_INT(gjf_editor_get_section(editor, 0, text, (int)sizeof text), 0);
      CHECK_STR(text, forms[i].section);
    }
    /* A form that does not exist is refused with no message. */
    CHECK_INT(gjf_editor_add_gic_scan_form(editor, specs, 1, 2, 1, 3, 1), -1);
    CHECK_INT(gjf_editor_add_gic_scan_form(editor, specs, 1, 2, 1, -1, 1), -1);
    CHECK_STR(gjf_editor_get_last_error(), refused);
    CHECK_INT(gjf_editor_add_gic_scan_form(editor, specs, 1, 2, 1, GJF_GIC_FORM_CONVERTED, 1), 0);
  }

  /* kintrel's refusals, word for word; the job stays as it was. */
  {
    static const char* const one_to_one[] = {"1-1"};
    static const char* const one_to_three[] = {"1-3"};
    static const char* const at_target[] = {"1-2=0.96"};
    static const char* const fine[] = {"1-2=1.2"};
    static const char* const angle[] = {"1-2-3"};
    static const char* const twice[] = {"1-2=1.2", "2-1"};
    struct Refusal {
      const char* const* specs;
      int count;
      int steps;
      int primary;
      const char* message;
    } refusals[] = {
        {fine, 0, 10, 1, "No scan bonds provided"},
        {fine, 1, 0, 1, "steps must be > 0"},
        {fine, 1, 10, 2, "primary out of range"},
        {fine, 1, 10, 0, "primary out of range"},
        {one_to_one, 1, 10, 1, "Invalid scan spec: 1-1 (atoms must be positive and different)"},
        {angle, 1, 10, 1, "Angle and dihedral specifications need a target: 1-2-3"},
        {twice, 2, 10, 1, "Coordinate 1-2 is given twice"},
        {one_to_three, 1, 10, 1, "Atom index out of range: 1-3 (the structure has 2 atoms)"},
        {at_target, 1, 10, 1, "Primary bond (atoms 1-2) already at target length 0.96"},
    };
    size_t i;
    gjf_editor_handle* fresh = gjf_editor_create_from_string(kHydroxyl);
    char before[2048];
    CHECK(fresh != NULL);
    CHECK_INT(gjf_editor_to_string(fresh, before, (int)sizeof before), 0);
    for (i = 0; i < sizeof refusals / sizeof refusals[0]; ++i) {
      CHECK_INT(gjf_editor_add_gic_scan(fresh, refusals[i].specs, refusals[i].count,
                                        refusals[i].steps, refusals[i].primary),
                -1);
      CHECK_STR(gjf_editor_get_last_error(), refusals[i].message);
    }
    /* Null arguments: -1 and no message. */
    {
      const char* with_null[] = {"1-2=1.2", NULL};
      CHECK(gjf_editor_create_from_string("") == NULL);
      CHECK_INT(gjf_editor_add_gic_scan(fresh, NULL, 1, 10, 1), -1);
      CHECK_INT(gjf_editor_add_gic_scan(fresh, with_null, 2, 10, 1), -1);
      CHECK_INT(gjf_editor_add_gic_scan(fresh, fine, -1, 10, 1), -1);
      CHECK_STR(gjf_editor_get_last_error(), "GJF Parse Error: Empty file or invalid format");
    }
    CHECK_INT(gjf_editor_to_string(fresh, text, (int)sizeof text), 0);
    CHECK_STR(text, before);
    gjf_editor_destroy(fresh);
  }

  /* A job without a route gets none made up: refused with kintrel's message. */
  {
    const char* specs[] = {"1-2=1.2"};
    gjf_editor_handle* routeless =
        gjf_editor_create_from_string("%mem=1GB\n\nscan\n\n0 1\nN 0 0 0\nH 1.01 0 0\n\n");
    CHECK(routeless != NULL);
    CHECK_INT(gjf_editor_add_gic_scan(routeless, specs, 1, 2, 1), -1);
    CHECK_STR(gjf_editor_get_last_error(),
              "the job has no route section (the line that starts with #) to add "
              "opt(addgic) to");
    CHECK_INT(gjf_editor_get_route_word_count(routeless), 0);
    CHECK_INT(gjf_editor_get_section_count(routeless), 0);
    gjf_editor_destroy(routeless);
  }

  /* Warnings are kept for the caller, as kintrel prints them. */
  {
    const char* specs[] = {"1-2=0.4"};
    gjf_editor_handle* irc =
        gjf_editor_create_from_string("# irc hf/sto-3g\n\nOH\n\n0 2\nO 0 0 0\nH 0 0 0.96\n\n");
    CHECK(irc != NULL);
    CHECK_INT(gjf_editor_add_gic_scan(irc, specs, 1, 2, 1), 0);
    CHECK_STR(gjf_editor_get_last_warnings(),
              "bond 1-2 has the target 0.4 Angstrom, below half the sum of its covalent radii "
              "(0.97 Angstrom)\n"
              "irc cannot stand beside opt and leaves the route\n");
    CHECK_INT(gjf_editor_get_route_word_count(irc), 3);
    char word[32];
    CHECK_INT(gjf_editor_get_route_word(irc, 2, word, (int)sizeof word), 0);
    CHECK_STR(word, "opt(addgic)");
    /* A failed scan keeps the warnings of the last one that succeeded. */
    CHECK_INT(gjf_editor_add_gic_scan(irc, specs, 0, 2, 1), -1);
    CHECK(strncmp(gjf_editor_get_last_warnings(), "bond 1-2 has", 12) == 0);
    gjf_editor_destroy(irc);
  }

  /* On a job borrowed from a multi-editor, only that job changes. */
  {
    const char* specs[] = {"1-2", "1-3=1.2"};
    gjf_multi_editor_handle* multi = gjf_multi_editor_create_from_string(kTwoJobs);
    CHECK(multi != NULL);
    CHECK_INT(gjf_editor_add_gic_scan(gjf_multi_editor_get_job(multi, 1), specs, 2, 4, 2), 0);
    CHECK_INT(gjf_multi_editor_to_string(multi, text, (int)sizeof text), 0);
    CHECK(strstr(text, "# hf/sto-3g opt \n\nstep one\n") != NULL);
    CHECK(strstr(text, "# hf/sto-3g freq opt(addgic) \n\nstep two\n") != NULL);
    {
      const char block[] =
          "\n\nRC1H3(NSteps=4,StepSize=0.053779)=R(1,3)*0.529177210903\n"
          "RC1Cl2=R(1,2)*0.529177210903\n"
          "F1(Frozen)=(RC1H3-1.2)/-0.215114-(RC1Cl2-1.78)/0.02\n\n";
      const size_t length = strlen(text);
      CHECK(length > strlen(block));
      if (length > strlen(block)) CHECK_STR(text + length - strlen(block), block);
    }
    CHECK_STR(gjf_editor_get_last_warnings(),
              "the route has Freq without Opt; the added opt(addgic) turns the frequency job "
              "into a relaxed scan with frequencies at its end only\n");
    gjf_multi_editor_destroy(multi);
  }
  gjf_editor_destroy(editor);
}

int main(void) {
  const char* tmp = getenv("TMPDIR");
  snprintf(g_dir, sizeof g_dir, "%s/vorm-c-test-XXXXXX", tmp != NULL && *tmp ? tmp : "/tmp");
  if (mkdtemp(g_dir) == NULL) {
    perror("mkdtemp");
    return 2;
  }

  check_null_arguments_store_no_message(); /* must run first: it sees the empty last error */
  check_failed_creates_keep_the_message();
  check_getters();
  check_setters();
  check_to_string_buffer_rules();
  check_save_to_file();
  check_multi_editor();
  check_route_words();
  check_sections_title_and_link0();
  check_add_gic_scan();

  {
    char path[600];
    remove(temp_path(path, sizeof path, "water.gjf"));
    remove(temp_path(path, sizeof path, "two_jobs.gjf"));
    rmdir(g_dir);
  }
  return finish("gjf_editor_c_test");
}
