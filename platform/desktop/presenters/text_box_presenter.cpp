/*
 * Keeps a GtkEntry and a TextBox showing the same text. What the user types goes through
 * on_changed to the control; a text set on the control arrives through changed and show_text,
 * which stops when both sides already agree, so the two do not chase each other. Key and focus
 * events also drive the suggestion list, and on a release of Enter that list is asked before the
 * control's KeyUp handlers.
 */
#include "platform/desktop/presenters/text_box_presenter.h"

#include "platform/desktop/desktop.h"
#include "platform/foundation/translation.h"

#include "platform/desktop/chrome/key_mapping.h"
#include "platform/desktop/queue_playback.h"
#include "platform/desktop/session/state_store.h"

namespace platform::desktop {

text_box_presenter::text_box_presenter(com_ptr<xaml::TextBox> const& control)
    : presenter{control, gtk_entry_new()}, control_{control}, keys_{gtk_event_controller_key_new()} {
    gtk_widget_set_hexpand(widget(), TRUE);
    // Key presses of Return do not reach a bubble-phase handler on an entry; releases do.
    gtk_widget_add_controller(widget(), keys_);
    keyReleased_ = connect<&text_box_presenter::on_key_released>(keys_, "key-released", this);
    keyPressed_ = connect<&text_box_presenter::on_key_pressed>(keys_, "key-pressed", this);
    suggestions_ = std::make_unique<address_suggestions>(widget(), [] { forget_recent(); });
    GtkEventController* focus = gtk_event_controller_focus_new();
    gtk_widget_add_controller(widget(), focus);
    focusLeft_ = connect<&text_box_presenter::on_focus_left>(focus, "leave", this);
    focusEntered_ = connect<&text_box_presenter::on_focus_entered>(focus, "enter", this);
    show_text();
    show_placeholder();
    // Connected after the first show_text, so the initial text does not run on_changed as if it
    // had been typed.
    changed_ = connect<&text_box_presenter::on_changed>(widget(), "changed", this);
    watch();
}

void text_box_presenter::changed(std::u16string_view property) {
    if (property == u"Text") show_text();
    if (property == u"PlaceholderText") show_placeholder();
}

void text_box_presenter::show_text() {
    std::string text = utf8(control_->Text());
    // Setting equal text again would disturb the cursor while the user types.
    if (text == gtk_editable_get_text(GTK_EDITABLE(widget()))) return;
    // on_changed is for the user's edits: run from here it would start loading the components and
    // offer suggestions for a text nobody typed.
    changed_.quietly([&] { gtk_editable_set_text(GTK_EDITABLE(widget()), text.c_str()); });
}

void text_box_presenter::show_placeholder() {
    std::string placeholder = foundation::translated(utf8(control_->PlaceholderText()).c_str());
    // Null takes the placeholder away; the accessible label then falls back to a word of its own.
    gtk_entry_set_placeholder_text(GTK_ENTRY(widget()), placeholder.empty() ? nullptr : placeholder.c_str());
    accessible_label(widget(), placeholder.empty() ? std::string{foundation::translated("Address")} : placeholder);
}

void text_box_presenter::on_changed() {
    load_components_soon();  // an address is on its way
    control_->Text(hstring::from_utf8(gtk_editable_get_text(GTK_EDITABLE(widget()))));
    suggestions_->text_changed(state_store::get().state().recent);
}

gboolean text_box_presenter::on_key_pressed(guint keyval, guint, GdkModifierType) {
    // TRUE ends the key's propagation in GTK.
    return suggestions_->key_pressed(keyval, state_store::get().state().recent);
}

void text_box_presenter::on_focus_left() { suggestions_->hide(); }

void text_box_presenter::on_focus_entered() { suggestions_->focused(state_store::get().state().recent); }

void text_box_presenter::on_key_released(guint keyval, guint, GdkModifierType) {
    xaml::VirtualKey key = virtual_key_for(keyval);  // None for a key without a virtual key
    if (key == xaml::VirtualKey::Enter && suggestions_->entered()) return;  // the list's last entry
    com_ptr<xaml::TextBox> control = control_;       // a handler may replace the page, and this presenter with it
    bool taken = control->raise_key_up(key);
    if (key != xaml::VirtualKey::Enter || !taken) return;
    // Read after the handler has run, so an edit it made to the text is included, and through the
    // local pointer, because control_ may be gone together with this presenter.
    std::string address = control->Text().to_utf8();
    remember_entered(address);
    queue_playback::get().opened_by_hand(address);
}

}  // namespace platform::desktop
