/*
 * Turns the exceptions of an operation into a text to show, and ties the busy cursor to an
 * object's lifetime.
 */
#include "gui/operation_qt.h"

#include <QApplication>

#include <exception>
#include <new>

#include "genotype_data/memory_budget.h"
#include "genotype_data/errors.h"
#include "gui/text_table_model.h"

BusyCursor::BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QApplication::restoreOverrideCursor(); }

std::optional<QString> FailureOf(const std::function<void()>& operation, const char* what) {
    // std::bad_alloc derives from std::exception, so its handler must come first; types outside
    // std::exception pass through.
    try {
        operation();
    } catch (const std::bad_alloc&) {
        return DecodeText(dv::OutOfMemoryMessage(what));
    } catch (const std::exception& e) {  // dv::Error among them: the exact message and its place
        return DecodeText(dv::MessageOf(e));
    }
    return std::nullopt;
}
