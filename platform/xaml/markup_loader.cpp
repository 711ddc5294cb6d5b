/*
 * Turns an XML markup document into objects attached to a component that already exists. load
 * resolves the locator to a path in the package, reads the bytes and hands them to a
 * document_loader, which walks the parsed tree recursively from the root. Platform elements are
 * looked up with find_markup_type and filled through the setters of their markup_type; elements of
 * a "using:" namespace go to the application's metadata provider. An element gets its attributes
 * first, then its connection, then its children, and a finished child is handed to its parent's
 * setter. Failures found in the markup go through fail, which adds locator and line.
 */
#include "platform/xaml/markup_loader.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <pugixml.hpp>
#include <sstream>
#include <vector>

#include "platform/foundation/process.h"
#include "platform/xaml/application.h"
#include "platform/xaml/component_connector.h"
#include "platform/xaml/metadata.h"
#include "platform/xaml/markup_types.h"
#include "platform/xaml/ui_element.h"

namespace platform::xaml::markup_loader {

namespace {

constexpr std::string_view presentation_namespace = "http://schemas.microsoft.com/winfx/2006/xaml/presentation";
constexpr std::string_view xaml_namespace = "http://schemas.microsoft.com/winfx/2006/xaml";
// Types of the application and its components: "using:Some.Namespace".
constexpr std::string_view using_prefix = "using:";

// Whom the loader asks about types outside the platform's namespace: the application, when it
// answers type questions.
com_ptr<IXamlMetadataProvider> metadata_provider() { return Application::Current().try_as<IXamlMetadataProvider>(); }

// One load: the document's text, for line numbers, and the component being built.
class document_loader {
public:
    // The component is kept as a plain pointer, so the caller must hold it for the whole load.
    document_loader(IInspectable* component, hstring locator, std::string text)
        : component_{component}, locator_{locator.to_utf8()}, text_{std::move(text)} {}

    // pugixml parses its own copy of the buffer, so text_ stays as it was read and the offsets
    // that pugixml reports can be counted against it.
    void run() {
        pugi::xml_parse_result parsed = document_.load_buffer(text_.data(), text_.size());
        if (!parsed)
            fail(line_at(static_cast<std::size_t>(parsed.offset)),
                 std::string{"the markup is not well-formed XML ("} + parsed.description() + ")");
        pugi::xml_node root = document_.document_element();
        if (!root) fail(1, "the document has no root element");
        load_root(root);
    }

private:
    [[noreturn]] void fail(std::size_t line, std::string const& cause, hresult code = XAML_E_PARSE_FAILED) const {
        throw hresult_error{code, hstring::from_utf8(locator_ + " line " + std::to_string(line) + ": " + cause)};
    }

    std::size_t line_at(std::size_t offset) const {
        offset = std::min(offset, text_.size());
        std::size_t line = 1;
        for (std::size_t i = 0; i < offset; ++i)
            if (text_[i] == '\n') ++line;
        return line;
    }
    // The line a node starts on. Text starts at its first non-blank character: the blanks before it
    // belong to the lines above.
    std::size_t line_of(pugi::xml_node node) const {
        auto offset = static_cast<std::size_t>(node.offset_debug());
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            while (offset < text_.size() &&
                   (text_[offset] == ' ' || text_[offset] == '\t' || text_[offset] == '\r' || text_[offset] == '\n'))
                ++offset;
        }
        return line_at(offset);
    }

    // The namespace that a prefix ("" for none) names at this node.
    std::string_view namespace_of(pugi::xml_node node, std::string_view prefix) const {
        std::string attribute = prefix.empty() ? "xmlns" : "xmlns:" + std::string{prefix};
        // The nearest declaration wins, so an inner element can bind a prefix anew. An undeclared
        // prefix gives an empty view. The view points into document_ and is valid as long as the
        // loader is.
        for (pugi::xml_node at = node; at; at = at.parent())
            if (pugi::xml_attribute declared = at.attribute(attribute.c_str())) return declared.value();
        return {};
    }

    struct qualified_name {
        std::string_view prefix;
        std::string_view local;
    };
    // "x:Name" splits into "x" and "Name", "Grid" into an empty prefix and "Grid". Both parts are
    // views into the given name, which must outlive them.
    static qualified_name split(std::string_view name) {
        std::size_t colon = name.find(':');
        if (colon == std::string_view::npos) return {{}, name};
        return {name.substr(0, colon), name.substr(colon + 1)};
    }

    // Gives a type or fails, never null. The namespace is compared before the name, so a known
    // name such as "Grid" in a foreign namespace is refused as well.
    markup_type const* element_type(pugi::xml_node node) const {
        auto [prefix, local] = split(node.name());
        std::string_view ns = namespace_of(node, prefix);
        if (ns != presentation_namespace)
            fail(line_of(node), "the element <" + std::string{node.name()} + "> is in namespace \"" +
                                    std::string{ns} + "\", which names no types");
        markup_type const* type = find_markup_type(hstring::from_utf8(local));
        if (!type) fail(line_of(node), "unknown element <" + std::string{node.name()} + ">");
        return type;
    }

    // The root is not created but matched: the component must answer for the interface of the
    // root's type. A type without a creator, such as Page, can therefore be a root although
    // load_element refuses it as a child.
    void load_root(pugi::xml_node root) {
        markup_type const* type = element_type(root);
        com_ptr<IInspectable> component{component_};
        void* as_type = nullptr;
        if (failed(component_->QueryInterface(type->iid, &as_type)))
            fail(line_of(root), "the root element <" + std::string{root.name()} + "> does not match the component");
        // Only the answer was wanted, so the reference that QueryInterface added is given back at
        // once.
        static_cast<IInspectable*>(as_type)->Release();

        // With a metadata provider the declared class must first be known to it. With or without
        // one, the name must then equal the component's runtime class name exactly, so a document
        // is not loaded into an object of another class.
        if (pugi::xml_attribute declared = root.attribute("x:Class")) {
            if (auto provider = metadata_provider()) {
                if (!ask(root, *provider, declared.value()))
                    fail(line_of(root), "the class \"" + std::string{declared.value()} + "\" named by x:Class is unknown");
            }
            hstring component_class;
            check_hresult(component_->GetRuntimeClassName(&component_class));
            if (component_class.to_utf8() != declared.value())
                fail(line_of(root), "the document is for class \"" + std::string{declared.value()} +
                                        "\", not for \"" + component_class.to_utf8() + "\"");
        }
        // Attributes before children, here as in load_element, is what makes Connect run in
        // document order: a root with id 1, its child with id 2 and a grandchild with id 3 are
        // connected as 1, 2, 3.
        apply_attributes(root, type, component_, true);
        load_children(root, type, component_);
    }

    // The provider's answer for a type name; its errors fail the load at this line.
    com_ptr<IXamlType> ask(pugi::xml_node node, IXamlMetadataProvider& provider, std::string_view full_name) const {
        try {
            return provider.GetXamlType(hstring::from_utf8(full_name));
        } catch (hresult_error const& error) {
            fail(line_of(node), "the type \"" + std::string{full_name} + "\": " + error.message().to_utf8(), error.code());
        }
    }

    // An element of a "using:" namespace, described and created by the application's metadata. Such
    // elements take x: attributes only and no children.
    com_ptr<IInspectable> load_described_element(pugi::xml_node node, std::string_view ns, std::string_view local) {
        // "using:Some.Namespace" with the local name "Widget" asks for "Some.Namespace.Widget".
        std::string full_name = std::string{ns.substr(using_prefix.size())} + "." + std::string{local};
        auto provider = metadata_provider();
        // Without a provider the type is null too, so both cases end as an unknown type.
        com_ptr<IXamlType> type = provider ? ask(node, *provider, full_name) : nullptr;
        if (!type) fail(line_of(node), "unknown type \"" + full_name + "\"");
        com_ptr<IInspectable> element;
        // The results are kept and judged after the try block. A fail inside it would be caught by
        // the handler below and wrapped in a second message.
        bool constructible = false;
        try {
            constructible = type->IsConstructible();
            if (constructible) element = type->ActivateInstance();
        } catch (hresult_error const& error) {
            fail(line_of(node), "creating \"" + full_name + "\" failed: " + error.message().to_utf8(), error.code());
        }
        if (!constructible) fail(line_of(node), "the type \"" + full_name + "\" cannot be created in markup");
        if (!element) fail(line_of(node), "creating \"" + full_name + "\" gave no object");
        // With a null type there are no setters to find, so an attribute without a prefix is
        // refused.
        apply_attributes(node, nullptr, element.get(), false);
        for (pugi::xml_node child : node.children())
            if (child.type() != pugi::node_comment)
                fail(line_of(child), "<" + std::string{node.name()} + "> cannot hold content");
        return element;
    }

    // Elements nested deeper than this are refused: the loader descends into them on its stack.
    static constexpr int deepest = 256;

    // Builds an element with everything below it and gives it back unattached; the caller puts it
    // into its parent. By then the element and its descendants have been connected, so a Connect
    // handler can't count on finding the element in its parent.
    com_ptr<IInspectable> load_element(pugi::xml_node node) {
        // The root does not pass through here, so its direct children are at depth 1 and an
        // element at depth 257 fails.
        if (++depth_ > deepest)
            fail(line_of(node), "elements are nested more than " + std::to_string(deepest) + " deep");
        // Lowers the depth on each way out of the function, exceptions included, so siblings do
        // not add up as nesting.
        struct leaving {
            int& depth;
            ~leaving() { --depth; }
        } leave{depth_};
        auto [prefix, local] = split(node.name());
        std::string_view ns = namespace_of(node, prefix);
        if (ns.starts_with(using_prefix)) return load_described_element(node, ns, local);
        markup_type const* type = element_type(node);
        // Types that serve as bases, such as Panel or ButtonBase, have no creator.
        if (!type->create) fail(line_of(node), "<" + std::string{node.name()} + "> cannot be created in markup");
        com_ptr<IInspectable> element = type->create();
        apply_attributes(node, type, element.get(), false);
        load_children(node, type, element.get());
        return element;
    }

    void apply_attributes(pugi::xml_node node, markup_type const* type, IInspectable* element, bool is_root) {
        // The identifier is only remembered in the loop and used after it, so Connect sees an
        // element with its attributes set wherever x:ConnectionId stands in the tag.
        std::optional<std::int32_t> connection_id;
        for (pugi::xml_attribute attribute : node.attributes()) {
            std::string_view name = attribute.name();
            auto [prefix, local] = split(name);
            // Namespace declarations appear among the attributes in pugixml. They are read by
            // namespace_of and set nothing.
            if (name == "xmlns" || prefix == "xmlns") continue;
            if (!prefix.empty()) {
                if (namespace_of(node, prefix) != xaml_namespace)
                    fail(line_of(node), "unknown attribute \"" + std::string{name} + "\"");
                if (local == "ConnectionId") {
                    connection_id = parse_connection_id(node, attribute.value());
                } else if (local == "Name") {
                    // On an element that is no FrameworkElement, x:Name is accepted and has no
                    // effect.
                    if (auto framework = com_ptr<IInspectable>{element}.try_as<FrameworkElement>()) framework->Name(hstring::from_utf8(attribute.value()));
                } else if (local == "Class" && is_root) {
                    // checked against the component when the root is loaded
                } else {
                    fail(line_of(node), "unknown attribute \"" + std::string{name} + "\"");
                }
                continue;
            }
            // Setters are found on the type or its bases, the nearest first; see find_attribute.
            auto const* setter = type ? type->find_attribute(name) : nullptr;
            if (!setter)
                fail(line_of(node), "<" + std::string{node.name()} + "> has no attribute \"" + std::string{name} + "\"");
            try {
                (*setter)(element, attribute.value());
            } catch (hresult_error const& error) {
                // The setter's own code is dropped here: a bad value such as IsEnabled="maybe" is
                // reported as a parse error, with the setter's message as the cause.
                fail(line_of(node), "attribute \"" + std::string{name} + "\": " + error.message().to_utf8());
            }
        }
        if (connection_id) connect(node, *connection_id, element);
    }

    std::int32_t parse_connection_id(pugi::xml_node node, std::string_view text) const {
        // Parsing into 64 bits lets 2147483648 be read and then refused by the range check instead
        // of being cut. Comparing the end refuses "12a"; from_chars itself takes no leading blank
        // or plus sign. Negative identifiers pass.
        std::int64_t value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
            value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
            fail(line_of(node), "x:ConnectionId \"" + std::string{text} + "\" is not a 32-bit integer");
        return static_cast<std::int32_t>(value);
    }

    void connect(pugi::xml_node node, std::int32_t id, IInspectable* element) {
        // The component is asked for the connector at the first x:ConnectionId and the answer is
        // kept. A component whose document has no identifiers does not need to implement it.
        if (!connector_) {
            connector_ = com_ptr<IInspectable>{component_}.try_as<IComponentConnector>();
            if (!connector_) fail(line_of(node), "the component takes no connections (it is no component connector)");
        }
        hresult result = connector_->Connect(id, element);
        if (failed(result)) {
            // The error information is read right after the failed call and supplies the message;
            // the connector's own code becomes the code of the load.
            hresult_error error{result, GetRestrictedErrorInfo()};
            fail(line_of(node), "connecting x:ConnectionId " + std::to_string(id) + " failed: " + error.message().to_utf8(),
                 error.code());
        }
    }

    // Needs a type that is not null. A dot in the local name tells a property element, such as
    // <SplitView.Pane>, from a content child.
    void load_children(pugi::xml_node node, markup_type const* type, IInspectable* element) {
        std::size_t contents = 0;
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                // pugixml's default parsing drops text made of blanks alone, so the indentation
                // between elements does not end up here.
                fail(line_of(child), "text is not allowed inside <" + std::string{node.name()} + ">");
            }
            if (child.type() != pugi::node_element) continue;
            std::string_view local = split(child.name()).local;
            if (local.find('.') != std::string_view::npos) {
                load_property_element(child, type, element, local);
                continue;
            }
            auto const* content = type->find_content();
            if (!content) fail(line_of(child), "<" + std::string{node.name()} + "> cannot hold child elements");
            // Property elements were passed on above and do not count: an AppBarButton may have
            // its Icon element and one content child. The check comes before load_element, so a
            // surplus child is refused without being created.
            if (contents++ > 0 && !type->holds_many())
                fail(line_of(child), "<" + std::string{node.name()} + "> holds one child element");
            com_ptr<IInspectable> value = load_element(child);
            set_value(child, *content, element, value);
        }
    }

    void load_property_element(pugi::xml_node node, markup_type const* type, IInspectable* element,
                               std::string_view local) {
        std::size_t dot = local.find('.');
        std::string_view owner = local.substr(0, dot);
        std::string_view property = local.substr(dot + 1);
        // The owner may be the element's own type or one of its bases, so <AppBarButton.Icon>
        // works on an AppBarButton and fails inside a Grid.
        auto const* setter = type->derives_from(hstring::from_utf8(owner)) ? type->find_property_element(property) : nullptr;
        if (!setter) fail(line_of(node), "unknown property element <" + std::string{node.name()} + ">");
        if (pugi::xml_attribute attribute = node.first_attribute())
            fail(line_of(node), "the property element <" + std::string{node.name()} + "> takes no attribute \"" +
                                    attribute.name() + "\"");
        // The children are checked to the end before the value is loaded, so a second element is
        // refused before the first has been created or connected.
        pugi::xml_node value_node;
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                fail(line_of(child), "text is not allowed inside <" + std::string{node.name()} + ">");
            if (child.type() != pugi::node_element) continue;
            if (value_node) fail(line_of(child), "<" + std::string{node.name()} + "> takes one element");
            value_node = child;
        }
        if (!value_node) fail(line_of(node), "<" + std::string{node.name()} + "> is empty");
        set_value(value_node, *setter, element, load_element(value_node));
    }

    // A setter casts the value to the class it needs. A TextBlock given as an AppBarButton's Icon
    // fails that cast, and the missing interface is reported as a misplaced element at the value's
    // line. Other errors pass through unchanged.
    void set_value(pugi::xml_node node, markup_type::object_setter const& setter, IInspectable* element,
                   com_ptr<IInspectable> const& value) {
        try {
            setter(element, value);
        } catch (hresult_no_interface const&) {
            fail(line_of(node), "<" + std::string{node.name()} + "> is not allowed here");
        }
    }

    IInspectable* component_;
    int depth_ = 0;
    std::string locator_;
    std::string text_;
    // Owns the strings that the name, value and namespace views point into.
    pugi::xml_document document_;
    com_ptr<IComponentConnector> connector_;
};

}  // namespace

// Checks the path twice: by its text, which works for files that do not exist, and then with links
// followed.
std::filesystem::path resolve(Uri const& locator) {
    if (locator.SchemeName() != u"ms-appx" || !locator.Host().empty())
        throw hresult_invalid_argument{
            hstring::from_utf8("\"" + locator.RawUri().to_utf8() + "\" is not in the application package (ms-appx:///).")};
    std::filesystem::path folder = package_folder::get().lexically_normal();
    // The leading slash has to go: joining the folder with an absolute path would discard the
    // folder.
    std::filesystem::path relative = std::filesystem::path{locator.Path().to_utf8()}.relative_path();
    std::filesystem::path resolved = (folder / relative).lexically_normal();
    // The comparison is by path components, not by characters. With the folder /app, "/app2/x"
    // becomes "../app2/x" and is refused, though it starts with the same letters. An empty result
    // means that no relative path exists.
    std::filesystem::path inside = resolved.lexically_relative(folder);
    auto leaves = [&] {
        return hresult_invalid_argument{
            hstring::from_utf8("\"" + locator.RawUri().to_utf8() + "\" leaves the application package.")};
    };
    if (relative.empty() || inside.empty() || *inside.begin() == "..") throw leaves();
    // The file itself, after every link on the way, must lie inside too.
    std::error_code failure;
    std::filesystem::path real = std::filesystem::canonical(resolved, failure);
    if (failure) return resolved;  // not there: the load says so
    // The folder is resolved as well. If it is itself reached through a link, the real path of the
    // file would otherwise seem to lie outside it.
    std::filesystem::path real_inside = real.lexically_relative(std::filesystem::canonical(folder, failure));
    if (failure || real_inside.empty() || *real_inside.begin() == "..") throw leaves();
    // The real path is returned, so two links to one file give the same path and load recognises
    // the document under either.
    return real;
}

void load(IInspectable* component, Uri const& locator) {
    std::filesystem::path path = resolve(locator);
    // A document that holds an element whose class loads the same document again would load for ever:
    // the documents being loaded on this thread are known, and one of them again is refused.
    thread_local std::vector<std::filesystem::path> loading;
    // Nested loads run while the outer one is still building, so the list works as a stack. If A
    // holds an element that loads B and B one that loads A, the list is {A, B} and A is refused.
    // Two siblings of one class are fine, since the first load has ended when the second begins.
    if (std::find(loading.begin(), loading.end(), path) != loading.end())
        throw hresult_error{
            XAML_E_PARSE_FAILED,
            hstring::from_utf8(locator.RawUri().to_utf8() +
                               ": the document is being loaded already: an element in it loads it again")};
    loading.push_back(path);
    // Created after the push, so it removes exactly this load's entry, also when the load throws.
    // Inner loads have taken theirs off by then, which leaves this one last.
    struct done_loading {
        ~done_loading() { loading.pop_back(); }
    } done;
    std::ifstream file{path, std::ios::binary};
    // On some systems a directory can be opened as a stream and fails only when read, hence the
    // separate question.
    if (!file || std::filesystem::is_directory(path))
        throw hresult_error{E_FILE_NOT_FOUND, hstring::from_utf8(locator.RawUri().to_utf8() +
                                                                  ": the markup document does not exist (" +
                                                                  path.string() + ")")};
    std::ostringstream text;
    text << file.rdbuf();
    // An empty file yields empty text, which pugixml refuses for its missing root element.
    document_loader{component, locator.RawUri(), text.str()}.run();
}

}  // namespace platform::xaml::markup_loader
