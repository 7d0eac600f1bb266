/*
 * Keeps, per declaration number, the view's order function, the product last offered and a spare
 * pointer to that product's storage. For each block, order() calls every order with its spare, and
 * the static make() runs the results on any thread. offer() publishes them and keeps them as the
 * next spares. take() and peek() hand them out until forget() or forgetFrameProducts() drops them.
 */
#include "blockproducts.h"

int BlockProducts::declare(Order order)
{
    declared_.push_back(std::move(order));
    // The three vectors grow together, so a number from declare() indexes each of them.
    spare_.emplace_back();
    offered_.emplace_back();
    return int(declared_.size()) - 1;
}

BlockProducts::Orders BlockProducts::order()
{
    Orders orders(declared_.size());
    for (size_t k = 0; k < declared_.size(); ++k) {
        // The storage goes with the order; it comes back when the order is offered.
        orders[k] = declared_[k](std::move(spare_[k]));
        spare_[k].reset();
    }
    return orders;
}

void BlockProducts::make(Orders &orders, const BlockFrames &frames, const std::function<bool()> &stop)
{
    for (std::shared_ptr<BlockProduct> &product : orders) {
        if (stop())
            return;
        if (product)
            product->make(frames);
    }
}

void BlockProducts::offer(Orders made)
{
    offered_ = std::move(made);
    // Padding with nulls lets take() and peek() index every declaration even if fewer orders came
    // back.
    offered_.resize(declared_.size());
    for (size_t k = 0; k < offered_.size(); ++k) {
        // A null order leaves the older spare in place, so its storage survives a block the view
        // skipped.
        if (offered_[k])
            spare_[k] = offered_[k];
    }
}

std::shared_ptr<BlockProduct> BlockProducts::take(int declaration)
{
    if (declaration < 0 || size_t(declaration) >= offered_.size())
        return nullptr;
    std::shared_ptr<BlockProduct> product;
    product.swap(offered_[size_t(declaration)]);
    return product;
}

std::shared_ptr<BlockProduct> BlockProducts::peek(int declaration) const
{
    if (declaration < 0 || size_t(declaration) >= offered_.size())
        return nullptr;
    return offered_[size_t(declaration)];
}

void BlockProducts::forgetFrameProducts()
{
    for (std::shared_ptr<BlockProduct> &product : offered_) {
        if (product && product->usesFrameData())
            product.reset();
    }
}

void BlockProducts::forget()
{
    for (std::shared_ptr<BlockProduct> &product : offered_)
        product.reset();
}
