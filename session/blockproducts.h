#pragma once

#include "blockproduct.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The per-block products the views declared, by the number declare() gave each. The Session
// orders one of each before a block is read, has them made with the block, and offers them while
// the block is announced; it knows nothing of what they are.
class BlockProducts
{
public:
    // Called on the GUI thread before every block with the product this declaration made last
    // time (whose storage to reuse; null at first): the order for the next block, or null when
    // the view wants nothing made.
    using Order = std::function<std::shared_ptr<BlockProduct>(std::shared_ptr<BlockProduct> spare)>;
    using Orders = std::vector<std::shared_ptr<BlockProduct>>;

    int declare(Order order);

    // One order of every declaration, for the next block.
    Orders order();
    // Makes the orders of the block; stops between two once stop() is true.
    static void make(Orders &orders, const BlockFrames &frames, const std::function<bool()> &stop);
    // The products made of the block about to be announced; they are offered until forget().
    void offer(Orders made);
    // While the block is announced: what this declaration made of it; null when nothing was made.
    // take() hands it over once; peek() leaves it offered.
    std::shared_ptr<BlockProduct> take(int declaration);
    std::shared_ptr<BlockProduct> peek(int declaration) const;
    // The frame data was made again: products of the old frame data are not offered any more.
    void forgetFrameProducts();
    // Nothing is offered any more.
    void forget();

private:
    std::vector<Order> declared_;
    Orders offered_;
    Orders spare_;  // the storage of each declaration's last product
};

// A view's end of one kind of product: declares it once, and takes the result made for a block
// only when the view's settings are still those of the order.
template <class Settings, class Result>
class DeclaredProduct
{
public:
    using Product = BlockProductOf<Settings, Result>;

    // wanted(): the view's settings for the next block, or nothing when it wants none made.
    void declare(BlockProducts &products, std::function<std::optional<Settings>()> wanted, typename Product::Make make,
                 bool usesFrameData)
    {
        products_ = &products;
        number_ = products.declare([wanted, make, usesFrameData](std::shared_ptr<BlockProduct> spare) {
            const std::optional<Settings> settings = wanted();
            if (!settings)
                return std::shared_ptr<BlockProduct>();
            // A declaration's products are all of its own type.
            std::shared_ptr<Product> product = std::static_pointer_cast<Product>(spare);
            if (!product)
                product = std::make_shared<Product>(make, usesFrameData);
            product->settings = *settings;
            return std::static_pointer_cast<BlockProduct>(product);
        });
    }

    // The result made of the announced block under exactly current; null otherwise. The caller
    // may swap storage with it: what it leaves there is reused for a later block.
    Result *take(const Settings &current)
    {
        return products_ ? matching(products_->take(number_), current) : nullptr;
    }
    // The same, left offered for another look while the block is announced; for reading only.
    const Result *peek(const Settings &current) const
    {
        return products_ ? matching(products_->peek(number_), current) : nullptr;
    }

private:
    static Result *matching(const std::shared_ptr<BlockProduct> &offered, const Settings &current)
    {
        // The registry keeps the product alive until the next block's order; a declaration's
        // products are all of its own type.
        Product *product = static_cast<Product *>(offered.get());
        if (!product || !(product->settings == current))
            return nullptr;
        return &product->result;
    }

    BlockProducts *products_ = nullptr;
    int number_ = -1;
};
