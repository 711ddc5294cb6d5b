/*
 * Shows a GTK open dialog for a pick request and answers the request's asynchronous operation once
 * the dialog responds. A request becomes a list entry holding the dialog, its signal connection
 * and the operation. The response handler collects the chosen paths, tells the playback queue,
 * removes the entry and only then completes or fails the operation. Closing all pickers instead
 * destroys the dialogs and empties the list. Free functions turn the picker's start location and
 * file types into what GTK takes.
 */
#include "platform/desktop/host/file_chooser.h"

#include <algorithm>
#include <list>

#include "platform/desktop/desktop.h"
#include "platform/desktop/queue_playback.h"
#include "platform/foundation/translation.h"

// FileOpenPicker as a GtkFileChooserNative, modal on the window.
namespace platform::desktop {

namespace {

using storage::PickerLocationId;
using storage::StorageFile;

class file_chooser final : public storage::picker_backend {
public:
    void pick_single_file(storage::FileOpenPicker const& picker,
                          com_ptr<AsyncOperation<com_ptr<StorageFile>>> const& operation) override {
        auto& pick = picks_.emplace_back();
        pick.owner = this;
        pick.operation = operation;
        auto types = filter_for(picker.FileTypeFilter()->items());
        // The dialog speaks of subtitles only if each suffix is one of these: .srt with .ass does,
        // .srt with .mp4 does not. The test for emptiness is needed because all_of is true for an
        // empty list.
        bool subtitles = !types.everyFile && !types.suffixes.empty() &&
                         std::all_of(types.suffixes.begin(), types.suffixes.end(), [](std::string const& suffix) {
                             return suffix == "srt" || suffix == "ass" || suffix == "ssa" || suffix == "vtt" ||
                                    suffix == "sub";
                         });
        pick.chooser = gobject_ptr<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
            subtitles ? foundation::translated("Load subtitle file") : foundation::translated("Open file"),
            main_window(), GTK_FILE_CHOOSER_ACTION_OPEN, foundation::translated("_Open"),
            foundation::translated("_Cancel")));
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(pick.chooser.get());
        gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(pick.chooser.get()), TRUE);
        // Several files may be chosen: the page opens the first, the queue takes them all.
        gtk_file_chooser_set_select_multiple(chooser, TRUE);

        auto folder =
            gobject_ptr<GFile>::adopt(g_file_new_for_path(start_folder(picker.SuggestedStartLocation()).c_str()));
        gtk_file_chooser_set_current_folder(chooser, folder.get(), nullptr);

        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, types.everyFile ? foundation::translated("All files")
                                         : subtitles     ? foundation::translated("Subtitle files")
                                                         : foundation::translated("Media files"));
        if (types.everyFile) gtk_file_filter_add_pattern(filter, "*");
        for (auto const& suffix : types.suffixes) gtk_file_filter_add_suffix(filter, suffix.c_str());
        gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes the filter
        // gtk_file_filter_new gave a reference of our own; the chooser holds another, so this one
        // must go or the filter leaks.
        g_object_unref(filter);

        // The handler gets the entry's address, so the entry must stay where it is until its
        // response is disconnected.
        pick.response = connect<&pending_pick::on_response>(pick.chooser.get(), "response", &pick);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(pick.chooser.get()));
        // Asks for an idle callback at low priority, so the dialog's own events go first; later
        // picks ask for nothing more.
        load_components_soon();  // while the user looks for the file
    }

    // Disconnects before destroying, so that no response reaches an entry about to be cleared.
    // With no dialog open it does nothing, which lets shutdown call it twice.
    void close_all() noexcept {
        for (auto& pick : picks_) {
            pick.response.disconnect();
            gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(pick.chooser.get()));
        }
        picks_.clear();
    }

private:
    struct pending_pick {
        file_chooser* owner = nullptr;
        com_ptr<AsyncOperation<com_ptr<StorageFile>>> operation;
        gobject_ptr<GtkFileChooserNative> chooser;
        signal_connection response;

        // Accepted: the chosen file, which may not exist (a typed path is taken as it is: opening it
        // fails with its own message). Cancel, Escape (a delete event) or closing: dismissed, null.
        // Of several chosen, the first is the pick; the others go into the queue after it.
        void on_response(gint response_id) {
            // Held in a local because finish() destroys this entry, and its members with it,
            // before the operation is answered.
            auto result = operation;
            com_ptr<StorageFile> file;
            bool local = true;
            std::vector<std::string> queued;
            if (response_id == GTK_RESPONSE_ACCEPT) {
                auto chosen = gobject_ptr<GListModel>::adopt(gtk_file_chooser_get_files(GTK_FILE_CHOOSER(chooser.get())));
                guint count = chosen ? g_list_model_get_n_items(chosen.get()) : 0;
                for (guint i = 0; i < count; ++i) {
                    auto one = gobject_ptr<GFile>::adopt(G_FILE(g_list_model_get_item(chosen.get(), i)));
                    gchar_ptr path{g_file_get_path(one.get())};
                    // Only the first file can fail the pick: without a local path it makes the
                    // whole pick an error and nothing is queued. A later file without one is just
                    // left out.
                    if (i == 0 && !path) local = false;
                    if (path) queued.emplace_back(path.get());
                }
                if (local && !queued.empty()) file = storage::FileOpenPicker::file_for(queued.front().c_str());
            }
            // Choosing a, b and c hands all three to picked() and makes a the result; choosing a
            // alone goes to opened_by_hand(). After a dismissal the list is empty, so neither runs
            // and the operation completes with null.
            if (local && queued.size() > 1) queue_playback::get().picked(queued);
            if (local && queued.size() == 1) queue_playback::get().opened_by_hand(queued.front());
            owner->finish(this);  // this pick is gone from here on
            if (!local) {
                result->fail(
                    hresult_error{E_INVALIDARG, hstring::from_utf8(foundation::translated(
                                                    "The chosen file is not on this computer's file system."))});
            } else {
                result->complete(file);
            }
        }
    };

    // Ends one pick: the keyboard goes back to the main window once the dialog is hidden, then the
    // entry is erased by its address. The caller may use nothing of the entry afterwards.
    void finish(pending_pick* pick) {
        pick->response.disconnect();
        gtk_native_dialog_hide(GTK_NATIVE_DIALOG(pick->chooser.get()));
        return_keyboard();
        picks_.remove_if([pick](pending_pick const& p) { return &p == pick; });
    }

    std::list<pending_pick> picks_;  // a list: a pick keeps its address while others come and go
};

file_chooser& chooser() {
    static file_chooser instance;
    return instance;
}

// Null when the location has no such folder or the user has none configured. The string belongs to
// GLib and must not be freed.
char const* xdg_folder(PickerLocationId location) {
    auto special = [](GUserDirectory directory) { return g_get_user_special_dir(directory); };
    switch (location) {
        case PickerLocationId::VideosLibrary: return special(G_USER_DIRECTORY_VIDEOS);
        case PickerLocationId::DocumentsLibrary: return special(G_USER_DIRECTORY_DOCUMENTS);
        case PickerLocationId::Desktop: return special(G_USER_DIRECTORY_DESKTOP);
        case PickerLocationId::Downloads: return special(G_USER_DIRECTORY_DOWNLOAD);
        case PickerLocationId::MusicLibrary: return special(G_USER_DIRECTORY_MUSIC);
        case PickerLocationId::PicturesLibrary: return special(G_USER_DIRECTORY_PICTURES);
        case PickerLocationId::ComputerFolder:
        case PickerLocationId::HomeGroup:
        case PickerLocationId::Objects3D:
        case PickerLocationId::Unspecified: break;
    }
    return nullptr;
}

}  // namespace

std::filesystem::path start_folder(PickerLocationId location) {
    std::error_code error;
    // The error_code overload keeps an unreadable path from throwing; a failed check counts as no
    // folder, and home is used.
    if (char const* folder = xdg_folder(location); folder && std::filesystem::is_directory(folder, error))
        return folder;
    return g_get_home_dir();
}

// Strips the dot: ".mp4" becomes "mp4", while "mp4" and "." are skipped.
file_filter filter_for(std::vector<hstring> const& fileTypes) {
    file_filter filter;
    for (auto const& type : fileTypes) {
        std::string text = utf8(type);
        if (text == "*") {
            filter.everyFile = true;
        } else if (text.size() > 1 && text.front() == '.') {
            filter.suffixes.push_back(text.substr(1));
        }
    }
    // "*" wins wherever it stands in the list: ".mp4" with "*" leaves no suffixes.
    if (filter.everyFile) filter.suffixes.clear();
    return filter;
}

void close_pickers() noexcept { chooser().close_all(); }

storage::picker_backend& file_picker_backend() { return chooser(); }

}  // namespace platform::desktop
