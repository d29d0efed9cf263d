/*
 * Makes a new layout manager from its name, ties it to the view and leaves its ownership to the
 * caller.
 */
#include "ui/shell/LayoutManagerFactory.h"

#include "ui/shell/DoubleColumnLayout.h"
#include "ui/shell/DummyLayout.h"
#include "ui/shell/SingleColumnLayout.h"

// The one factory is made at the first call and lives until the program ends.
CLayoutManagerFactory& CLayoutManagerFactory::Instance()
{
    static CLayoutManagerFactory factory;
    return factory;
}

std::unique_ptr<ILayoutManager> CLayoutManagerFactory::CreateLayoutManager(const std::wstring& name,
                                                                           IApplicationViewLayout* view,
                                                                           bool verticalDivider) const
{
    std::unique_ptr<ILayoutManager> manager;
    if (name == L"SingleColumnLayout") {
        manager = std::make_unique<CSingleColumnLayout>();
    } else if (name == L"DummyLayout") {
        manager = std::make_unique<CDummyLayout>();
    } else if (name == L"DoubleColumnLayout") {
        // Held by its own type first, since the divider is set on the class before the pointer
        // becomes an ILayoutManager.
        auto doubleColumn = std::make_unique<CDoubleColumnLayout>();
        doubleColumn->SetVerticalDivider(verticalDivider);
        manager = std::move(doubleColumn);
    }
    if (manager) manager->SetView(view);
    return manager;
}
