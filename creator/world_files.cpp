// The world's files, replaced whole or not at all, through the kit's world
// replacement (kit/world_replacement.h), and a trial world's one file,
// written beside its own path and renamed onto it.  What each step comes
// to is said here in the creator's words, and handed back as the status the
// run ends with (exit_done to go on).

#include "creation.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <kit/program_info.h>
#include <kit/world_replacement.h>
#include <platform/files.h>
#include <platform/staging.h>
#include <platform/streams.h>

namespace {

// The trial world's file, beside its path; -1 outside a trial run.
int trial_handle = -1;

int say_failure(const char* headline, const std::string& shown, const std::string& reason) {
    std::printf(headline, shown.c_str());
    std::printf("krvcre: %s: %s\n", shown.c_str(), reason.c_str());
    return exit_refused;
}

// The creator's words for what a step of the change came to.
int creation_status(const ChangeResult& result) {
    switch (result.change) {
        case Change::done: return exit_done;
        case Change::exists:
            std::printf("%s already exists.  Remove it to do creation\n", result.shown_name.c_str());
            return exit_refused;
        case Change::another_maker:
            std::printf("krvcre: another world creation is running in %s; nothing was changed\n", world_folder_path);
            return exit_refused;
        case Change::folder_not_made:
            std::printf("krvcre: cannot make %s: %s\n", world_folder_path, result.reason.c_str());
            return exit_refused;
        case Change::folder_unusable:
            std::printf("krvcre: cannot lock %s: %s\n", world_folder_path, result.reason.c_str());
            return exit_refused;
        case Change::folder_unreadable:
            std::printf("krvcre: cannot read %s: %s\n", world_folder_path, result.reason.c_str());
            return exit_refused;
        case Change::recovery_stopped: return exit_refused;  // its line is printed
        case Change::file_unusable: return say_failure("Creation of %s failed.\n", result.shown_name, result.reason);
        case Change::write_failed: return say_failure("Write to %s failed.\n", result.shown_name, result.reason);
        case Change::left_to_finish:
            say_failure("Write to %s failed.\n", result.shown_name, result.reason);
            std::printf("krvcre: the moves could not be taken back; the next program of the kit that opens the "
                        "world finishes the new one\n");
            return exit_refused;
        case Change::done_with_leftover:
            warn_about_leftover(creator_program_info.name, result);
            return exit_done;
    }
    return exit_refused;
}

// The console output is part of the run: what could not be shown fails it.
int check_console_output() {
    for (std::FILE* stream : {stdout, stderr}) {
        const int error = stream_output_error(stream);
        if (error == EPIPE) return exit_broken_pipe;
        if (error != 0) {
            std::fprintf(stderr, "krvcre: the console output could not be written (%s); nothing was changed\n",
                         std::strerror(error));
            return exit_refused;
        }
    }
    return exit_done;
}

}  // namespace

int open_world_folder(const Creation& creation) {
    const int status = creation_status(begin_world_change(creator_program_info.name));
    if (status != exit_done) return status;
    if (creation.cream_flag != 0 && !any_world_file_listed()) {
        std::fprintf(stderr, "krvcre: there was no world in %s to replace; a new one is made\n", world_folder_path);
    }
    return exit_done;
}

int make_world_file(const Creation& creation, int kind, bool existence_test) {
    return creation_status(stage_world_file(kind, existence_test && creation.cream_flag == 0));
}

int make_trial_file(const Creation& creation) {
    const std::string path = creation.sector_path;
    unsigned mode = 0;
    const int status =
        creation_status(examine_replaced_name(path, entry_status(path), creation.cream_flag == 0, mode));
    if (status != exit_done) return status;
    trial_handle = staging_create_beside(path, mode, creator_program_info.name);
    if (trial_handle < 0) return say_failure("Creation of %s failed.\n", path, std::strerror(file_last_error()));
    return exit_done;
}

int write_world_file(const Creation& creation, int kind, const void* bytes, long count) {
    if (creation.trial_flag == 0) return creation_status(write_staged_file(kind, bytes, static_cast<std::size_t>(count)));
    if (file_write(trial_handle, bytes, static_cast<std::size_t>(count)) != count) {
        return say_failure("Write to %s failed.\n", creation.sector_path, std::strerror(file_last_error()));
    }
    return exit_done;
}

int put_world_in_place() {
    const int status = check_console_output();
    if (status != exit_done) return status;
    return creation_status(put_staged_files_in_place());
}

int put_trial_world_in_place(const Creation& creation) {
    int status = check_console_output();
    if (status != exit_done) return status;
    const std::string path = creation.sector_path;
    int error = file_sync(trial_handle);
    if (error == 0) error = staging_move_beside_into_place(path);
    if (error != 0) return say_failure("Write to %s failed.\n", path, std::strerror(error));
    return exit_done;
}
